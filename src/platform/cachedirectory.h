#pragma once

#include <QString>

// The one folder holding audio, lyrics, queue, recent list, account caches
// and the desktop-lyrics settings.
class CacheDirectory
{
public:
    // "C:/Mirelo音乐缓存目录" on Windows; elsewhere "Mirelo音乐缓存目录" under the
    // user's cache location. MIRELO_CACHE_DIR overrides both.
    static QString path();
    // Creates the folder when missing; logs and returns false when it cannot.
    static bool ensure();
    // path() + "/" + fileName.
    static QString filePath(const QString &fileName);
};
