.pragma library

// The player and room calls the pages make with a song map. Search results,
// top songs and featured-playlist tracks carry "songhash" and "union_cover";
// the user's playlist tracks carry "hash" and "cover".

function hashOf(song) {
    return song.songhash !== undefined ? song.songhash : song.hash
}

function coverOf(song) {
    return song.union_cover !== undefined ? song.union_cover : song.cover
}

function addToQueue(player, song) {
    player.addSong(song.songname, hashOf(song), song.singername, coverOf(song), song.album_name,
                   song.duration)
}

function playNow(player, song) {
    player.addandplay(song.songname, hashOf(song), song.singername, coverOf(song), song.album_name,
                      song.duration)
}

function playNext(player, song) {
    player.addSongNext(song.songname, hashOf(song), song.singername, coverOf(song),
                       song.album_name, song.duration)
}

// Album before duration, cover last.
function addToRoom(room, song) {
    room.addSongToTogether(song.songname, hashOf(song), song.singername, song.album_name,
                           song.duration, coverOf(song))
}

// Replaces the queue with the songs in order and starts the first one.
// Returns false, doing nothing, when there are no songs.
function playAll(player, songs) {
    if (!songs || songs.length === 0)
        return false
    player.clearPlaylist()
    for (let i = 0; i < songs.length; ++i)
        addToQueue(player, songs[i])
    player.playSongbyindex(0)
    return true
}
