#pragma once

#include <QString>

// The one folder holding the queue, recent list, account caches and the
// settings files, and by default also the songs and lyrics, which the user
// may move to a folder of their choice (mediaPath()).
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

    // Where songs and lyrics are kept: path() unless another folder was set.
    static QString mediaPath();
    // mediaPath() + "/" + fileName.
    static QString mediaFilePath(const QString &fileName);
    // An empty folder restores path(). Only the cache manager moves the files.
    static void setMediaPath(const QString &folder);
};
