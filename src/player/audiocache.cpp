/*
 * Static helpers for the audio files in the media folder that CacheDirectory gives. A song's file
 * name comes only from a checked hash. A download writes under a per-process temporary name and is
 * committed by a rename. A sweep later removes temporary files whose writer has ended. The process
 * id written into each temporary name is what removeOrphanedParts reads back to decide whether a
 * file's writer is still alive.
 */
#include "audiocache.h"

#include "core/logging.h"
#include "platform/cachedirectory.h"
#include "platform/processinfo.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

bool AudioCache::isSafeHash(const QString &songhash)
{
    // ASCII letters and digits only; an empty hash, or one holding "/", "." or any other
    // character, is refused, so the name cannot leave the folder.
    return !songhash.isEmpty() && std::all_of(songhash.cbegin(), songhash.cend(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
    });
}

QString AudioCache::fileName(const SongInfo &song)
{
    if (!isSafeHash(song.songhash))
        return {};
    return song.songhash + QStringLiteral(".mp3");
}

QString AudioCache::filePath(const SongInfo &song)
{
    const QString name = fileName(song);
    return name.isEmpty() ? QString() : CacheDirectory::mediaFilePath(name);
}

bool AudioCache::isCached(const SongInfo &song)
{
    const QString path = filePath(song);
    return !path.isEmpty() && QFileInfo(path).isFile();
}

bool AudioCache::ensureDirectory()
{
    const QString dir = CacheDirectory::mediaPath();
    if (QFileInfo(dir).isDir())
        return true;
    if (QDir().mkpath(dir))
        return true;
    qCCritical(lcPlayer) << "无法创建缓存目录:" << dir;
    return false;
}

QString AudioCache::temporaryPathFor(const QString &finalPath)
{
    // The counter is atomic and shared by all threads; relaxed order is enough because only
    // distinct values matter. For pid 4242 the first two names end ".4242-1.part" and
    // ".4242-2.part".
    static QAtomicInteger<quint32> counter;
    return finalPath
        + QStringLiteral(".%1-%2.part")
              .arg(QCoreApplication::applicationPid())
              .arg(counter.fetchAndAddRelaxed(1) + 1);
}

bool AudioCache::commit(const QString &temporaryPath, const QString &finalPath)
{
    // The result of removing the temporary file is ignored; the song is complete either way
    // because its final file exists.
    if (QFileInfo::exists(finalPath)) {
        QFile::remove(temporaryPath);
        return true;
    }
    return QFile::rename(temporaryPath, finalPath);
}

int AudioCache::removeOrphanedParts()
{
    // Group 1 captures the pid: "ab.mp3.4242-3.part" yields 4242.
    static const QRegularExpression writer(QStringLiteral("\\.(\\d+)-\\d+\\.part$"));
    const QDir dir(CacheDirectory::mediaPath());
    int removed = 0;
    const QStringList parts = dir.entryList({ QStringLiteral("*.part") }, QDir::Files);
    for (const QString &name : parts) {
        // A name without a writer's id is not ours to judge.
        const QRegularExpressionMatch match = writer.match(name);
        // A part whose writer still runs, this process included, is left alone.
        if (!match.hasMatch() || ProcessInfo::isRunning(match.captured(1).toLongLong()))
            continue;
        if (QFile::remove(dir.filePath(name)))
            ++removed;
        else
            qCWarning(lcPlayer) << "无法删除残留的临时文件:" << dir.filePath(name);
    }
    if (removed > 0)
        qCInfo(lcPlayer) << "已删除" << removed << "个残留的临时下载文件";
    return removed;
}
