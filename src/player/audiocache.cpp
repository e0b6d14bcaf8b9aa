#include "audiocache.h"

#include "app/logging.h"
#include "platform/cachedirectory.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

QString AudioCache::safeName(const QString &text)
{
    QString name = text;
    for (QChar &c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':'))
            c = QLatin1Char('_');
    }
    return name;
}

QString AudioCache::fileName(const SongInfo &song)
{
    return safeName(song.title) + QLatin1Char('-') + safeName(song.singername)
        + QStringLiteral(".mp3");
}

QString AudioCache::filePath(const SongInfo &song)
{
    return CacheDirectory::filePath(fileName(song));
}

bool AudioCache::isCached(const SongInfo &song)
{
    return QFileInfo(filePath(song)).isFile();
}

bool AudioCache::ensureDirectory()
{
    const QString dir = CacheDirectory::path();
    if (QFileInfo(dir).isDir())
        return true;
    if (QDir().mkpath(dir))
        return true;
    qCCritical(lcPlayer) << "无法创建缓存目录:" << dir;
    return false;
}

QString AudioCache::temporaryPathFor(const QString &finalPath)
{
    static QAtomicInteger<quint32> counter;
    return finalPath
        + QStringLiteral(".%1-%2.part")
              .arg(QCoreApplication::applicationPid())
              .arg(counter.fetchAndAddRelaxed(1) + 1);
}

bool AudioCache::commit(const QString &temporaryPath, const QString &finalPath)
{
    if (QFileInfo::exists(finalPath)) {
        QFile::remove(temporaryPath);
        return true;
    }
    return QFile::rename(temporaryPath, finalPath);
}
