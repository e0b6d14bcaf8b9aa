/*
 * Keeps the favourite songs as an ordered list plus a hash set, and the set always holds exactly
 * the hashes of the list. The list is loaded once from the cache file and written whole after each
 * mark or unmark. Every change emits songsChanged(), which drives all three QML properties.
 */
#include "favoritesongs.h"

#include "core/logging.h"
#include "core/songrecord.h"
#include "platform/cachedirectory.h"
#include "player/playliststore.h"

FavoriteSongs::FavoriteSongs(QObject *parent)
    : QObject(parent)
{
    // Where the file repeats a song, its first occurrence keeps its position.
    const QList<SongInfo> stored = PlaylistStore::loadSongs(filePath());
    for (const SongInfo &song : stored) {
        // A file edited by hand may repeat a song or lack a hash.
        if (song.songhash.isEmpty() || m_hashes.contains(song.songhash))
            continue;
        m_hashes.insert(song.songhash);
        m_songs.append(song);
    }
    qCDebug(lcFavorites) << "已加载我喜欢的歌曲" << m_songs.size() << "首";
}

QString FavoriteSongs::filePath()
{
    return CacheDirectory::filePath(QStringLiteral("favorites.json"));
}

QStringList FavoriteSongs::hashes() const
{
    QStringList list;
    list.reserve(m_songs.size());
    for (const SongInfo &song : m_songs)
        list.append(song.songhash);
    return list;
}

bool FavoriteSongs::mark(const SongInfo &song)
{
    if (song.songhash.isEmpty() || m_hashes.contains(song.songhash))
        return false;
    // The listed() form is stored and goes to the front, so the list stays newest first.
    const SongInfo entry = SongRecord::listed(song);
    m_songs.prepend(entry);
    m_hashes.insert(entry.songhash);
    save();
    emit songsChanged();
    return true;
}

bool FavoriteSongs::mark(const QString &title, const QString &songhash, const QString &singername,
                         const QString &union_cover, const QString &album_name,
                         const QString &duration)
{
    return mark(SongRecord::make(title, songhash, singername, union_cover, album_name, duration));
}

bool FavoriteSongs::unmark(const QString &songhash)
{
    if (!m_hashes.remove(songhash))
        return false;
    // The set removal above already proved the song is present; removeIf drops every entry with
    // that hash.
    m_songs.removeIf([&songhash](const SongInfo &song) { return song.songhash == songhash; });
    save();
    emit songsChanged();
    return true;
}

bool FavoriteSongs::toggle(const QString &title, const QString &songhash, const QString &singername,
                           const QString &union_cover, const QString &album_name,
                           const QString &duration)
{
    // An empty hash is never marked, so toggling one unmarks nothing, mark() refuses, and false
    // comes back.
    if (unmark(songhash))
        return false;
    return mark(title, songhash, singername, union_cover, album_name, duration);
}

void FavoriteSongs::save() const
{
    // A failed write is only logged, and the list in memory keeps the change.
    if (!PlaylistStore::saveSongs(filePath(), m_songs))
        qCWarning(lcFavorites).noquote() << "无法写入我喜欢的歌曲:" << filePath();
}
