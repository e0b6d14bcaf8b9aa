#pragma once

#include <memory>
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

namespace TestSupport {

// Points MIRELO_CACHE_DIR at a fresh folder for the lifetime of the returned
// object, so that every test starts with an empty cache.
std::unique_ptr<QTemporaryDir> useFreshCacheDir();

// Source and build folders of the project, as given by the test runner.
QString sourceDir();
QString buildDir();

// The picture as the bytes of a PNG file.
QByteArray pngBytes(const QImage &image);

} // namespace TestSupport
