#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

// The last reply of each kind of account data, kept as a JSON file in the
// cache directory so the pages can show it at once.
namespace AccountCache {

inline constexpr const char *userDetailFile = "user_detail_cache.json";
inline constexpr const char *playlistsFile = "playlists_cache.json";

// "playlist_" + id + ".json", or empty when the id cannot safely name a file
// (empty, a path separator, "..", or a character no file name may hold).
QString playlistFile(const QString &id);

// Replaces the file with the object in compact form; nothing happens when
// the name is empty or the file cannot be written.
void write(const QString &fileName, const QJsonObject &object);
// The file's object, or an empty map when it is missing, unreadable or not
// a JSON object.
QVariantMap read(const QString &fileName);

} // namespace AccountCache
