/*
 * Saves and loads the player's queue and its recently played list as JSON files in the cache
 * directory. Writing builds the JSON text by hand, member by member in a fixed order, and passes
 * all of it to a save file, so a failed write leaves the old file in place. Reading parses with
 * Qt's JSON document and keeps only the array entries that are objects. A file that exists but
 * cannot be opened or parsed is renamed to a ".broken" name. The queue file holds the songs with
 * their urls, the current index and the position; the recent file is a bare array of songs without
 * urls.
 */
#include "playliststore.h"

#include "audiocache.h"
#include "core/logging.h"
#include "platform/cachedirectory.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <charconv>
#include <cmath>
#include <optional>

namespace {

// QJsonObject sorts its keys; the files keep the order below, so they are
// written by hand with Qt's own escaping of each string.
void appendString(QByteArray &out, const QString &text)
{
    // Wrapping the text in a one-element array and cutting off the brackets leaves only the
    // quoted, escaped string, e.g. ["a\"b"] becomes "a\"b".
    const QByteArray array = QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact);
    out.append(array.mid(1, array.size() - 2));
}

// Only the first member of an object passes first as true, which skips its leading comma.
void appendMember(QByteArray &out, const char *key, const QString &value, bool first = false)
{
    if (!first)
        out.append(',');
    out.append('"').append(key).append("\":");
    appendString(out, value);
}

void appendSong(QByteArray &out, const SongInfo &song, bool withUrl)
{
    out.append('{');
    appendMember(out, "title", song.title, true);
    appendMember(out, "songhash", song.songhash);
    // The url goes only into the queue file; songFromJson reads it back under the same flag, so
    // recent songs load with an empty url.
    if (withUrl)
        appendMember(out, "url", song.url);
    appendMember(out, "singername", song.singername);
    appendMember(out, "union_cover", song.union_cover);
    appendMember(out, "album_name", song.album_name);
    appendMember(out, "duration", song.duration);
    out.append('}');
}

void appendSongs(QByteArray &out, const QList<SongInfo> &songs, bool withUrl)
{
    out.append('[');
    for (qsizetype i = 0; i < songs.size(); ++i) {
        if (i > 0)
            out.append(',');
        appendSong(out, songs.at(i), withUrl);
    }
    out.append(']');
}

SongInfo songFromJson(const QJsonObject &object, bool withUrl)
{
    SongInfo song;
    song.title = object.value(QLatin1String("title")).toString();
    song.songhash = object.value(QLatin1String("songhash")).toString();
    if (withUrl)
        song.url = object.value(QLatin1String("url")).toString();
    song.singername = object.value(QLatin1String("singername")).toString();
    song.union_cover = object.value(QLatin1String("union_cover")).toString();
    song.album_name = object.value(QLatin1String("album_name")).toString();
    song.duration = object.value(QLatin1String("duration")).toString();
    return song;
}

// The position is a float in memory: written as the shortest text that reads
// back as the same float ("0.3" rather than "0.30000001192092896").
QByteArray numberText(double value)
{
    // NaN and the infinities have no JSON form, so they are written as 0.
    if (!std::isfinite(value))
        return QByteArrayLiteral("0");
    char buffer[64];
    const float single = static_cast<float>(value);
    // A value that came from a float unchanged is printed through the float overload, e.g. 0.3f
    // widened to 0.30000001192092896 prints as 0.3; any other value keeps the double's own
    // shortest form.
    const auto result = static_cast<double>(single) == value
        ? std::to_chars(buffer, buffer + sizeof buffer, single)
        : std::to_chars(buffer, buffer + sizeof buffer, value);
    return QByteArray(buffer, result.ptr - buffer);
}

bool writeWhole(const QString &path, const QByteArray &content)
{
    AudioCache::ensureDirectory();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // On a short write, cancelWriting makes the following commit discard the temporary file, so
    // the existing list stays as it was and false is returned.
    if (file.write(content) != content.size()) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    return file.commit();
}

// A list file that exists but cannot be read is kept for the user, under a
// name nothing writes to, before an empty list replaces it.
void setAside(const QString &path)
{
    const QString broken = path + QStringLiteral(".broken");
    // Any older .broken copy is removed first, since the rename fails when its target exists.
    QFile::remove(broken);
    if (QFile::rename(path, broken))
        qCWarning(lcPlayer).noquote() << "列表文件无法读取，已改名为:" << broken;
    else
        qCWarning(lcPlayer).noquote() << "列表文件无法读取，也无法改名:" << path;
}

// The file's bytes; none when there is no file. A file that exists but cannot
// be opened is set aside.
std::optional<QByteArray> readList(const QString &path)
{
    QFile file(path);
    // Checking before opening separates a missing file, which only means no list, from one that
    // exists but cannot be read.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        setAside(path);
        return std::nullopt;
    }
    return file.readAll();
}

} // namespace

QString PlaylistStore::queuePath()
{
    return CacheDirectory::filePath(QStringLiteral("playlist_cache.json"));
}

QString PlaylistStore::recentPath()
{
    return CacheDirectory::filePath(QStringLiteral("recent_cache.json"));
}

QByteArray PlaylistStore::queueJson(const QList<SongInfo> &songs, int currentIndex, double percent)
{
    QByteArray out;
    out.append("{\"playlist\":");
    appendSongs(out, songs, true);
    out.append(",\"currentIndex\":").append(QByteArray::number(currentIndex));
    out.append(",\"percent\":").append(numberText(percent));
    out.append('}');
    return out;
}

QByteArray PlaylistStore::recentJson(const QList<SongInfo> &songs)
{
    QByteArray out;
    appendSongs(out, songs, false);
    return out;
}

PlaylistStore::Load PlaylistStore::loadQueue(Queue &queue)
{
    const std::optional<QByteArray> content = readList(queuePath());
    if (!content) {
        qCDebug(lcPlayer) << "无播放列表缓存文件，跳过加载";
        return Load::Missing;
    }
    const QJsonDocument document = QJsonDocument::fromJson(*content);

    QJsonArray songs;
    Queue result;
    if (document.isObject()) {
        const QJsonObject object = document.object();
        songs = object.value(QLatin1String("playlist")).toArray();
        // A missing or non-numeric member falls back to -1 for the index and 0 for the position.
        result.currentIndex = object.value(QLatin1String("currentIndex")).toInt(-1);
        result.percent = object.value(QLatin1String("percent")).toDouble(0);
    } else if (document.isArray()) {
        songs = document.array();
    } else {
        qCWarning(lcPlayer) << "播放列表缓存格式错误";
        setAside(queuePath());
        return Load::Malformed;
    }
    // Entries that are not objects are skipped, so fewer songs can load than the file holds.
    for (const QJsonValue &value : std::as_const(songs)) {
        if (value.isObject())
            result.songs.append(songFromJson(value.toObject(), true));
    }
    // The caller's queue is replaced only here; on Missing or Malformed it is left untouched.
    queue = result;
    return Load::Loaded;
}

bool PlaylistStore::saveQueue(const QList<SongInfo> &songs, int currentIndex, double percent)
{
    if (!writeWhole(queuePath(), queueJson(songs, currentIndex, percent))) {
        qCWarning(lcPlayer) << "无法写入播放列表缓存:" << queuePath();
        return false;
    }
    qCDebug(lcPlayer) << "播放列表已缓存，共" << songs.size() << "首歌曲";
    return true;
}

QList<SongInfo> PlaylistStore::loadRecent()
{
    return loadSongs(recentPath());
}

bool PlaylistStore::saveRecent(const QList<SongInfo> &songs)
{
    return saveSongs(recentPath(), songs);
}

QList<SongInfo> PlaylistStore::loadSongs(const QString &path)
{
    QList<SongInfo> songs;
    const std::optional<QByteArray> content = readList(path);
    if (!content)
        return songs;
    const QJsonDocument document = QJsonDocument::fromJson(*content);
    // Unlike the queue file, this file must be a bare array; anything else, including text that
    // does not parse, is set aside and an empty list is returned.
    if (!document.isArray()) {
        setAside(path);
        return songs;
    }
    const QJsonArray array = document.array();
    for (const QJsonValue &value : array) {
        if (value.isObject())
            songs.append(songFromJson(value.toObject(), false));
    }
    return songs;
}

bool PlaylistStore::saveSongs(const QString &path, const QList<SongInfo> &songs)
{
    // The save goes through writeWhole, so a failed write leaves the previous list on disk.
    return writeWhole(path, recentJson(songs));
}
