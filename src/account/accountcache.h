#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

// The last reply of each kind of account data, kept as a JSON file in a
// folder of the cache directory that belongs to one account, so the pages can
// show it at once and no other account ever sees it.
namespace AccountCache {

inline constexpr const char *userDetailFile = "user_detail_cache.json";
inline constexpr const char *playlistsFile = "playlists_cache.json";

// "playlist_" + id + ".json", or empty when the id cannot safely name a file
// (empty, a path separator, "..", or a character no file name may hold).
QString playlistFile(const QString &id);

// The account's folder below the cache directory ("account_" + userid), or
// empty when the userid is not a decimal number.
QString folderOf(const QString &userid);

// Replaces the account's file with the object in compact form; nothing
// happens when the name or the userid is unusable or the file cannot be written.
void write(const QString &userid, const QString &fileName, const QJsonObject &object);
// The account's file as a map, or an empty map when it is missing, unreadable
// or not a JSON object.
QVariantMap read(const QString &userid, const QString &fileName);
// Deletes the account's folder, and the files earlier versions kept directly
// in the cache directory for whoever was logged in.
void removeAll(const QString &userid);

} // namespace AccountCache
