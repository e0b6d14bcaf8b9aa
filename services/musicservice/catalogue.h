#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace MusicService {

struct CatalogueSong
{
    int index = 0;
    QString hash;
    QString title;
    QStringList singers;
    QString album;
    int albumId = 0;
    qint64 durationMs = 0;
    qint64 fileSize = 0;
    QString filePath;
    QString lyric; // KRC text; empty for instrumental songs
    QString lyricId;
    QString accessKey;
    int plays = 0;

    QString singerText() const { return singers.join(QStringLiteral("、")); }
};

struct CataloguePlaylist
{
    int specialId = 0;
    QString globalId;
    QString name;
    QString intro;
    QStringList tags;
    int playCount = 0;
    QList<int> tracks; // positions in Catalogue::songs()
};

// The demo catalogue as the service answers it: songs with their audio and
// lyric files, featured playlists, hot keywords.
class Catalogue
{
public:
    // Makes sure the files exist in dir (generating them once), then loads them.
    bool open(const QString &dir, QString *error);

    const QList<CatalogueSong> &songs() const { return m_songs; }
    const CatalogueSong *songByHash(const QString &hash) const;
    const CatalogueSong *songByLyricId(const QString &id) const;

    // Songs whose title, singers or album contain every blank-separated term of
    // the keyword (case-insensitive); title matches first.
    QList<const CatalogueSong *> search(const QString &keyword) const;
    QStringList suggestions(const QString &keyword, int max) const;
    QStringList albumSuggestions(const QString &keyword, int max) const;

    QList<const CatalogueSong *> topSongs() const;
    const QList<CataloguePlaylist> &featuredPlaylists() const { return m_playlists; }
    QList<const CataloguePlaylist *> featuredInCategory(const QString &categoryId) const;
    const CataloguePlaylist *featuredById(const QString &globalId) const;

    // A stable pseudo-random choice of count songs for a seed.
    QList<int> pickSongs(quint64 seed, int count) const;

private:
    QList<CatalogueSong> m_songs;
    QHash<QString, int> m_byHash;
    QHash<QString, int> m_byLyricId;
    QList<CataloguePlaylist> m_playlists;
};

} // namespace MusicService
