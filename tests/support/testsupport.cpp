/*
 * Small helpers for tests: a fresh cache folder through MIRELO_CACHE_DIR, the project folders from
 * the runner's environment, and PNG encoding into memory.
 */
#include "testsupport.h"

#include <QBuffer>
#include <QtGlobal>

namespace TestSupport {

std::unique_ptr<QTemporaryDir> useFreshCacheDir()
{
    auto dir = std::make_unique<QTemporaryDir>();
    qputenv("MIRELO_CACHE_DIR", dir->path().toUtf8());
    return dir;
}

QString sourceDir()
{
    return qEnvironmentVariable("MIRELO_SOURCE_DIR");
}

QString buildDir()
{
    return qEnvironmentVariable("MIRELO_BUILD_DIR");
}

QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A failed save leaves the bytes empty.
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace TestSupport
