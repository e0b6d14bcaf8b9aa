#pragma once

#include "app/songinfo.h"

#include <QString>

// Names and commits the audio files of the cache directory. A song's file is
// "<title>-<singer>.mp3"; a download writes under a private temporary name and
// only a finished one is renamed to that name, so the presence of the file is
// proof that the song is complete.
class AudioCache
{
public:
    // "/", "\" and ":" become "_" so the file always lies in the cache folder.
    static QString safeName(const QString &text);
    static QString fileName(const SongInfo &song);
    static QString filePath(const SongInfo &song);
    static bool isCached(const SongInfo &song);

    // Creates the cache folder when missing; logs and returns false on failure.
    static bool ensureDirectory();

    // A fresh temporary path next to finalPath, unique within this process.
    static QString temporaryPathFor(const QString &finalPath);
    // Moves a finished temporary file to its final name. An existing final file
    // (another download of the same song finished first) is kept and the
    // temporary one removed. False when the rename failed and the temporary
    // file is still there (for example while a reader holds it open on Windows).
    static bool commit(const QString &temporaryPath, const QString &finalPath);
};
