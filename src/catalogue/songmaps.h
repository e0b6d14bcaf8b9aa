#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

// Turns the song and playlist objects of the music service's catalogue
// replies into the plain maps the pages bind to.
namespace SongMaps {

// "mm:ss" of the given whole seconds, "h:mm:ss" from one hour on.
QString durationText(int seconds);
// Every "{size}" in an image address replaced by the pixel size.
QString withSize(QString address, const QString &size);

// Element of "info" of a keyword search reply.
QVariantMap fromSearchResult(const QJsonObject &song);
// Element of "data" of a top-songs reply.
QVariantMap fromTopSong(const QJsonObject &song);
// Element of "songs" of a playlist-tracks reply.
QVariantMap fromPlaylistTrack(const QJsonObject &track);
// Element of "special_list" of a featured-playlists reply.
QVariantMap fromFeaturedPlaylist(const QJsonObject &playlist);

} // namespace SongMaps
