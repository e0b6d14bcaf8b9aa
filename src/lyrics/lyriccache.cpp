/*
 * Maps a song hash to its lyric file in the media cache folder and back, and reads and writes that
 * file as a small JSON object with "songhash" and "lyric". Every path goes through filePath, so a
 * hash that fails the character check or equals "config" is never read or written.
 */
#include "lyriccache.h"

#include "core/logging.h"
#include "platform/cachedirectory.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>

namespace LyricCache {

namespace {

// Song hashes are hex strings; anything else (separators, "..", drive colons)
// could place the file outside the cache folder, so it is not cached at all.
bool isSafeHash(const QString &songhash)
{
    // Accepts only non-empty strings of ASCII letters, digits, '_' and '-', so no '/', '\', '.' or
    // ':' can reach the file name.
    return !songhash.isEmpty() && std::all_of(songhash.cbegin(), songhash.cend(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('_')
            || c == QLatin1Char('-');
    });
}

} // namespace

QString filePath(const QString &songhash)
{
    // "lyrics_config.json" holds the desktop lyrics' settings.
    if (songhash == QLatin1String("config") || !isSafeHash(songhash))
        return {};
    return CacheDirectory::mediaFilePath(QStringLiteral("lyrics_") + songhash
                                         + QStringLiteral(".json"));
}

QString songOfFile(const QString &fileName)
{
    static const QString prefix = QStringLiteral("lyrics_");
    static const QString suffix = QStringLiteral(".json");
    if (!fileName.startsWith(prefix) || !fileName.endsWith(suffix))
        return {};
    // The text between prefix and suffix: "lyrics_ab12.json" gives "ab12", while "lyrics_.json"
    // gives "", which the check below rejects.
    const QString songhash
        = fileName.mid(prefix.size(), fileName.size() - prefix.size() - suffix.size());
    // The desktop lyrics' settings share the folder and the prefix.
    if (songhash == QLatin1String("config") || !isSafeHash(songhash))
        return {};
    return songhash;
}

QString load(const QString &songhash)
{
    const QString path = filePath(songhash);
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    file.close();
    const QJsonDocument doc = QJsonDocument::fromJson(data);
    if (!doc.isObject())
        return {};
    // A missing or non-string "lyric" member yields an empty string, which the caller treats the
    // same as having no file.
    return doc.object().value(QLatin1String("lyric")).toString();
}

void save(const QString &songhash, const QString &lyric)
{
    if (songhash.isEmpty() || lyric.isEmpty())
        return;
    const QString path = filePath(songhash);
    if (path.isEmpty()) {
        qCWarning(lcLyrics) << "歌曲标识不能用作缓存文件名，歌词不缓存";
        return;
    }
    QDir().mkpath(CacheDirectory::mediaPath());
    // QSaveFile writes to a temporary file and replaces the old one only on commit, so a failed
    // write leaves any earlier lyric file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    const QJsonObject object { { QLatin1String("songhash"), songhash },
                               { QLatin1String("lyric"), lyric } };
    file.write(QJsonDocument(object).toJson(QJsonDocument::Compact));
    if (!file.commit())
        return;
    qCDebug(lcLyrics).noquote() << "歌词已缓存:" << songhash;
}

} // namespace LyricCache
