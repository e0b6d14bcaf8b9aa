/*
 * Builds song records from the six listing fields only. listed() passes an existing song back
 * through make(), so its url, lyric and added_by fields come back empty.
 */
#include "songrecord.h"

SongInfo SongRecord::make(const QString &title, const QString &songhash, const QString &singername,
                          const QString &union_cover, const QString &album_name,
                          const QString &duration)
{
    SongInfo song;
    song.title = title;
    song.songhash = songhash;
    song.singername = singername;
    song.union_cover = union_cover;
    song.album_name = album_name;
    song.duration = duration;
    return song;
}

SongInfo SongRecord::listed(const SongInfo &song)
{
    return make(song.title, song.songhash, song.singername, song.union_cover, song.album_name,
                song.duration);
}
