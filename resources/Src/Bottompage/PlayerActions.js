.pragma library

// What every play control does, the player bar's and the others alike. In
// together mode (player.type 1) the room decides: play, pause, next and the
// choice of a song go to it as requests, and previous and seeking are not
// offered.

function together(player) {
    return player !== null && player !== undefined && player.type === 1
}

function togglePlay(player, room) {
    if (!player)
        return
    if (!together(player))
        player.playstop()
    else if (player.currentIndex >= 0 && room && player.isPaused)
        room.resumeTogether()
    else if (player.currentIndex >= 0 && room)
        room.pauseTogether()
}

function next(player, room) {
    if (!player)
        return
    if (!together(player))
        player.playNext()
    else if (room)
        room.playNextTogether()
}

function previous(player) {
    if (player && !together(player))
        player.playPrevious()
}

function seek(player, fraction) {
    if (player && !together(player))
        player.setposistion(fraction)
}

function playRow(player, room, index, songhash) {
    if (!player)
        return
    if (!together(player))
        player.playSongbyindex(index)
    else if (room)
        room.playTogetherByHash(songhash)
}

function seekBy(player, offsetMs) {
    if (player && !together(player))
        player.seekBy(offsetMs)
}

function changeVolume(player, step) {
    if (player)
        player.setVolume(Math.max(0, Math.min(100, player.volume + step)))
}

function toggleMute(player) {
    if (player)
        player.setMuted(!player.muted)
}
