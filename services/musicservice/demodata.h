#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace MusicService {

// The made-up demo catalogue: titles, singers, albums, playlists and lyric
// lines. Everything here was written for this service; nothing is taken from
// real releases.
namespace DemoData {

struct Song
{
    int index = 0; // 1-based, stable
    QString title;
    QStringList singers;
    QString album;
    int albumId = 0;
    int seconds = 0; // target length
    bool instrumental = false;
    bool duet = false; // lines sung by "男：" / "女："
    bool rap = false; // one line with a "Rap:" prefix
    int plays = 0; // popularity for the top list
};

struct Playlist
{
    int specialId = 0;
    QString name;
    QString intro;
    QStringList tags; // tag names, each mapped to a category id
    int playCount = 0;
    bool calm = false; // prefers instrumental songs
};

struct Category
{
    QString id;
    QString tagName;
};

const QList<Song> &songs();
const QList<Playlist> &featuredPlaylists();
const QList<Category> &categories(); // the six tag categories (without "0")
QString categoryIdForTag(const QString &tag);
int tagIdForTag(const QString &tag);

const QStringList &hotKeywords();
const QStringList &lyricPool(); // verse lines
const QStringList &chorusTails(); // endings of the chorus line that starts with the title
const QStringList &userPlaylistNames();
const QStringList &provinces();
const QStringList &occupations();
const QStringList &signatures();

} // namespace DemoData

} // namespace MusicService
