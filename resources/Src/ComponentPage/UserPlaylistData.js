.pragma library
.import "Formats.js" as Formats

// Reading the account replies of the user's playlists and their tracks.

function isArray(value) {
    return Array.isArray(value)
}

function text(value) {
    return value === undefined || value === null ? "" : String(value)
}

// The "data" member of a reply, or the reply itself.
function body(reply) {
    if (!reply)
        return {}
    return reply.data !== undefined && reply.data !== null && typeof reply.data === "object"
            && !isArray(reply.data) ? reply.data : reply
}

function withSize(address, size) {
    return text(address).replace("{size}", size)
}

// Playlists of a reply or cache file, covers at 400 px.
function playlistsOf(reply) {
    const data = reply && reply.data !== undefined && reply.data !== null ? reply.data : reply
    let list = []
    if (data && isArray(data.info) && data.info.length > 0)
        list = data.info
    else if (isArray(data))
        list = data
    return list.map(function (playlist) {
        const copy = Object.assign({}, playlist)
        copy.pic = withSize(playlist ? playlist.pic : "", "400")
        return copy
    })
}

// Raw tracks of a reply or cache file: "songs", else "info".
function rawTracksOf(reply) {
    const data = body(reply)
    if (isArray(data.songs) && data.songs.length > 0)
        return data.songs
    if (isArray(data.info) && data.info.length > 0)
        return data.info
    return []
}

// The playlist's track total of a reply: "count", else "total", else the
// given fallback.
function countOf(reply, fallback) {
    const data = body(reply)
    if (data.count !== undefined && data.count !== null)
        return Number(data.count) || 0
    if (data.total !== undefined && data.total !== null)
        return Number(data.total) || 0
    return fallback
}

function durationOf(track) {
    if (track.duration !== undefined && track.duration !== null && text(track.duration) !== "") {
        const value = text(track.duration)
        return value.indexOf(":") >= 0 ? value : Formats.secondsText(value)
    }
    if (track.timelen !== undefined && track.timelen !== null && text(track.timelen) !== "") {
        const ms = Number(track.timelen)
        return isNaN(ms) ? "" : Formats.secondsText(Math.round(ms / 1000))
    }
    return ""
}

// A track as the page shows and plays it.
function normalised(track) {
    const t = track || {}
    const name = text(t.name)
    const parts = name.split(" - ")
    let songname = text(t.songname)
    if (songname === "")
        songname = parts.length > 1 ? parts[parts.length - 1] : name
    let singername = ""
    if (isArray(t.singerinfo) && t.singerinfo.length > 0 && t.singerinfo[0])
        singername = text(t.singerinfo[0].name)
    if (singername === "" && parts.length > 1)
        singername = parts[0]
    const cover = withSize(t.cover, "80")
    let album = ""
    if (t.albuminfo && t.albuminfo.name !== undefined && t.albuminfo.name !== null)
        album = text(t.albuminfo.name)
    else
        album = text(t.album_name)
    return {
        "songname": songname,
        "singername": singername,
        "hash": text(t.hash),
        "cover": cover,
        "union_cover": cover,
        "album_name": album,
        "duration": durationOf(t)
    }
}

function normalisedAll(tracks) {
    return tracks.map(normalised)
}

// The tracks matching a filter in title, singer or album, case-insensitive.
function filtered(songs, keyword) {
    const key = text(keyword).trim().toLowerCase()
    if (key === "")
        return songs
    return songs.filter(function (song) {
        return song.songname.toLowerCase().indexOf(key) >= 0
                || song.singername.toLowerCase().indexOf(key) >= 0
                || song.album_name.toLowerCase().indexOf(key) >= 0
    })
}
