/*
 * Finds the cache folder, from MIRELO_CACHE_DIR or the platform default, and keeps the
 * songs-and-lyrics folder, which may differ. That folder is guarded by a mutex because download
 * threads read it.
 */
#include "cachedirectory.h"

#include "core/logging.h"

#include <QDir>
#include <QMutex>
#include <QStandardPaths>

namespace {
// Read by download threads too.
QMutex mediaMutex;
QString mediaFolder;
} // namespace

QString CacheDirectory::path()
{
    // A variable that is set but empty falls through to the platform default.
    if (qEnvironmentVariableIsSet("MIRELO_CACHE_DIR")) {
        const QString dir = qEnvironmentVariable("MIRELO_CACHE_DIR");
        if (!dir.isEmpty())
            return QDir::cleanPath(dir);
    }
#ifdef Q_OS_WIN
    return QStringLiteral("C:/Mirelo音乐缓存目录");
#else
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    // Falls back to ~/.cache when Qt reports no cache location.
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.cache");
    return base + QStringLiteral("/Mirelo音乐缓存目录");
#endif
}

bool CacheDirectory::ensure()
{
    const QString dir = path();
    if (QDir().mkpath(dir))
        return true;
    qCWarning(lcPlatform) << "无法创建缓存目录:" << dir;
    return false;
}

QString CacheDirectory::filePath(const QString &fileName)
{
    return path() + QLatin1Char('/') + fileName;
}

QString CacheDirectory::mediaPath()
{
    QMutexLocker lock(&mediaMutex);
    // An empty media folder means the main cache folder.
    return mediaFolder.isEmpty() ? path() : mediaFolder;
}

QString CacheDirectory::mediaFilePath(const QString &fileName)
{
    return mediaPath() + QLatin1Char('/') + fileName;
}

void CacheDirectory::setMediaPath(const QString &folder)
{
    QMutexLocker lock(&mediaMutex);
    // The path is cleaned when stored, so a trailing slash cannot double the separator in
    // mediaFilePath.
    mediaFolder = folder.isEmpty() ? QString() : QDir::cleanPath(folder);
}
