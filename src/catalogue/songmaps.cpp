/*
 * Converts catalogue JSON into the flat maps the pages read. The song conversions all end in
 * songMap, so every song map has the same six keys whatever reply it came from; they differ in
 * where the fields sit, the cover size and whether the duration arrives in seconds or
 * milliseconds.
 */
#include "songmaps.h"

#include "core/durationtext.h"

#include <QJsonArray>
#include <QStringList>

namespace SongMaps {

namespace {

QString text(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}

QString unionCover(const QJsonObject &song)
{
    return song.value(QLatin1String("trans_param"))
        .toObject()
        .value(QLatin1String("union_cover"))
        .toString();
}

// Missing keys give empty names that are still joined: two entries without names give ", " with
// separator ", ".
QString joinedNames(const QJsonArray &entries, const char *key, const QString &separator)
{
    QStringList names;
    for (const QJsonValue &entry : entries)
        names << entry.toObject().value(QLatin1String(key)).toString();
    return names.join(separator);
}

QVariantMap songMap(const QString &name, const QString &singer, const QString &hash,
                    const QString &cover, const QString &album, const QString &duration)
{
    return {
        { QStringLiteral("songname"), name },    { QStringLiteral("singername"), singer },
        { QStringLiteral("songhash"), hash },    { QStringLiteral("union_cover"), cover },
        { QStringLiteral("album_name"), album }, { QStringLiteral("duration"), duration },
    };
}

} // namespace

QString durationText(int seconds)
{
    return DurationText::fromSeconds(seconds);
}

QString withSize(QString address, const QString &size)
{
    // Replaces every placeholder, so "img/{size}/a.jpg" with "300" becomes "img/300/a.jpg"; an
    // address without one comes back unchanged.
    return address.replace(QLatin1String("{size}"), size);
}

QVariantMap fromSearchResult(const QJsonObject &song)
{
    // Search results carry their duration in whole seconds and get a 300 pixel cover.
    return songMap(text(song, "songname"), text(song, "singername"), text(song, "hash"),
                   withSize(unionCover(song), QStringLiteral("300")), text(song, "album_name"),
                   durationText(song.value(QLatin1String("duration")).toInt()));
}

QVariantMap fromTopSong(const QJsonObject &song)
{
    const QString singer = joinedNames(song.value(QLatin1String("authors")).toArray(),
                                       "author_name", QStringLiteral(", "));
    // In milliseconds, truncated to whole seconds below: 215900 gives 215, shown as "03:35".
    const int milliseconds = song.value(QLatin1String("timelength_128")).toInt();
    return songMap(text(song, "songname"), singer, text(song, "hash"),
                   withSize(unionCover(song), QStringLiteral("80")), text(song, "album_name"),
                   durationText(milliseconds / 1000));
}

QVariantMap fromPlaylistTrack(const QJsonObject &track)
{
    // The service names a track "singer - title"; a title may itself hold " - ".
    const QString name = text(track, "name");
    const QString separator = QStringLiteral(" - ");
    QStringList parts = name.split(separator);
    QString title = name;
    QString singer;
    // "A - B - C" splits into singer "A" and title "B - C"; a name without the separator stays
    // whole with no singer.
    if (parts.size() >= 2) {
        singer = parts.takeFirst();
        title = parts.join(separator);
    }
    const QJsonArray singers = track.value(QLatin1String("singerinfo")).toArray();
    // Structured singer data, when present, wins over the name split, which then only supplies the
    // title.
    if (!singers.isEmpty())
        singer = joinedNames(singers, "name", QStringLiteral(", "));

    QString cover = unionCover(track);
    // Falls back to the plain cover field when trans_param has no union cover.
    if (cover.isEmpty())
        cover = text(track, "cover");
    const int milliseconds = track.value(QLatin1String("timelen")).toInt();
    const QString album = track.value(QLatin1String("albuminfo"))
                              .toObject()
                              .value(QLatin1String("name"))
                              .toString();
    return songMap(title, singer, text(track, "hash"), withSize(cover, QStringLiteral("80")), album,
                   durationText(milliseconds / 1000));
}

QVariantMap fromFeaturedPlaylist(const QJsonObject &playlist)
{
    // Playlist maps keep play_count and specialid as numbers, join tags with " / " and size the
    // cover to 400.
    return {
        { QStringLiteral("specialname"), text(playlist, "specialname") },
        { QStringLiteral("imgurl"), withSize(text(playlist, "imgurl"), QStringLiteral("400")) },
        { QStringLiteral("intro"), text(playlist, "intro") },
        { QStringLiteral("play_count"), playlist.value(QLatin1String("play_count")).toInt() },
        { QStringLiteral("global_collection_id"), text(playlist, "global_collection_id") },
        { QStringLiteral("specialid"), playlist.value(QLatin1String("specialid")).toInt() },
        { QStringLiteral("tags"),
          joinedNames(playlist.value(QLatin1String("tags")).toArray(), "tag_name",
                      QStringLiteral(" / ")) },
    };
}

} // namespace SongMaps
