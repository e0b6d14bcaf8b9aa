#pragma once

#include "score.h"

#include <QString>

namespace MusicService {

// Writes the word-timed KRC text of a score: metadata lines, then one line per
// sung line as [start,duration] followed by <offset,duration,0>word tags.
class KrcWriter
{
public:
    struct Meta
    {
        QString title;
        QString singers;
        QString album;
        QString hash;
    };

    static QString write(const Score &score, const Meta &meta);
};

} // namespace MusicService
