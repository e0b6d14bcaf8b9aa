.pragma library

// Brings `model` (a ListModel) in line with `songs`, matching rows by song
// hash: rows that stay keep their delegates, and so the view its scroll
// position; a song that moved is moved; only songs not shown before are
// inserted, with `fresh` set so that their row can show itself once.
// `extra(song, i)`, when given, returns further roles of a row.
function sync(model, songs, extra) {
    const wanted = []
    const keep = {}
    for (let i = 0; i < songs.length; ++i) {
        const song = songs[i]
        const row = {
            "songhash": String(song.songhash),
            "title": String(song.title),
            "singername": String(song.singername),
            "union_cover": String(song.union_cover),
            "album_name": String(song.album_name),
            "duration": String(song.duration)
        }
        if (extra) {
            const more = extra(song, i)
            for (const key in more)
                row[key] = more[key]
        }
        wanted.push(row)
        keep[row.songhash] = true
    }

    const hashes = []
    for (let j = model.count - 1; j >= 0; --j) {
        const hash = model.get(j).songhash
        if (keep[hash] === true)
            hashes.unshift(hash)
        else
            model.remove(j, 1)
    }

    for (let i = 0; i < wanted.length; ++i) {
        const row = wanted[i]
        const found = hashes.indexOf(row.songhash, i)
        if (found < 0) {
            row.fresh = true
            model.insert(i, row)
            hashes.splice(i, 0, row.songhash)
            continue
        }
        if (found !== i) {
            model.move(found, i, 1)
            hashes.splice(i, 0, hashes.splice(found, 1)[0])
        }
        const shown = model.get(i)
        for (const key in row) {
            if (shown[key] !== row[key])
                model.setProperty(i, key, row[key])
        }
    }
    if (model.count > wanted.length)
        model.remove(wanted.length, model.count - wanted.length)
}
