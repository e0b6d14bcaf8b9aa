#pragma once

#include "core/songinfo.h"

#include <QString>

// Names and commits the audio files of the cache directory. A song's file is
// "<hash>.mp3", so that only the song itself can ever fill it; a hash of
// anything but ASCII letters and digits gets no cache file. A download writes
// under a private temporary name holding the writer's process id, and only a
// finished one is renamed to the song's name, so the presence of the file is
// proof that the song is complete.
class AudioCache
{
public:
    static bool isSafeHash(const QString &songhash);
    // Empty when the song's hash is not safe.
    static QString fileName(const SongInfo &song);
    static QString filePath(const SongInfo &song);
    static bool isCached(const SongInfo &song);

    // Creates the cache folder when missing; logs and returns false on failure.
    static bool ensureDirectory();

    // A fresh temporary path next to finalPath, unique within this process:
    // finalPath + ".<pid>-<n>.part".
    static QString temporaryPathFor(const QString &finalPath);
    // Moves a finished temporary file to its final name. An existing final file
    // (another download of the same song finished first) is kept and the
    // temporary one removed. False when the rename failed and the temporary
    // file is still there (for example while a reader holds it open on Windows).
    static bool commit(const QString &temporaryPath, const QString &finalPath);
    // Removes the temporary files of the cache folder whose writing process
    // has ended (a crash or a kill during a download); returns how many.
    static int removeOrphanedParts();
};
