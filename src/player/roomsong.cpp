/*
 * Builds a SongInfo from one room-server JSON object by copying eight string fields, renaming
 * songname to title and cover_url to union_cover.
 */
#include "roomsong.h"

namespace {

QString text(const QJsonObject &item, const char *key)
{
    // A missing or non-string key yields an empty string.
    return item.value(QLatin1String(key)).toString();
}

} // namespace

SongInfo RoomSong::fromJson(const QJsonObject &item)
{
    SongInfo song;
    song.title = text(item, "songname");
    song.songhash = text(item, "songhash");
    song.singername = text(item, "singername");
    song.album_name = text(item, "album_name");
    song.duration = text(item, "duration");
    song.union_cover = text(item, "cover_url");
    song.added_by_nickname = text(item, "added_by_nickname");
    song.added_by_avatar = text(item, "added_by_avatar");
    return song;
}
