#pragma once

#include "core/songinfo.h"

#include <QList>
#include <QString>

// The two list files of the cache directory: "playlist_cache.json" (the
// user's queue with its current index and position) and "recent_cache.json"
// (recently played songs, newest first). Both are written compact with their
// keys in a fixed order and replaced atomically.
class PlaylistStore
{
public:
    struct Queue
    {
        QList<SongInfo> songs;
        int currentIndex = -1;
        double percent = 0;
    };

    enum class Load { Missing, Malformed, Loaded };

    static QString queuePath();
    static QString recentPath();

    // Accepts the object form and the older bare-array form. A file that
    // exists but cannot be read is renamed with the suffix ".broken" (and
    // logged), so that the next save does not overwrite it.
    static Load loadQueue(Queue &queue);
    // Logs a warning and returns false when the file cannot be written.
    static bool saveQueue(const QList<SongInfo> &songs, int currentIndex, double percent);

    // An unreadable file is set aside as for the queue.
    static QList<SongInfo> loadRecent();
    static bool saveRecent(const QList<SongInfo> &songs);

    // Any list file in the form of the recent list: an array of songs without
    // their stream addresses, read and set aside alike.
    static QList<SongInfo> loadSongs(const QString &path);
    static bool saveSongs(const QString &path, const QList<SongInfo> &songs);

    static QByteArray queueJson(const QList<SongInfo> &songs, int currentIndex, double percent);
    static QByteArray recentJson(const QList<SongInfo> &songs);
};
