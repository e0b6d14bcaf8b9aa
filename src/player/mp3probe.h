#pragma once

#include <QString>
#include <QtGlobal>

// Reads the frame structure of an MP3 file (MPEG audio layer III) without
// decoding it, to tell a whole file from one cut short.
class Mp3Probe
{
public:
    struct Facts
    {
        qint64 fileBytes = 0;
        // From the Info/Xing tag of the first frame; -1 without one.
        qint64 taggedBytes = -1;
        // Length of the frames that lie whole in the file, from the first to
        // the first that does not; framesReachEnd tells whether they cover
        // the file up to its end (or up to an ID3v1 tag there).
        qint64 framesMs = 0;
        bool framesReachEnd = false;
        // Bytes outside the audio stream: ID3v2 at the start, ID3v1 at the end.
        qint64 tagBytes = 0;
    };

    static Facts probe(const QString &path);

    // Whether the file is provably the whole stream: its size matches its
    // Info/Xing tag, or, without a size in the tag, its frames reach its end
    // and last as long as the song should (expectedMs, within a second).
    static bool isWhole(const QString &path, qint64 expectedMs);
};
