#pragma once

#include "score.h"

namespace MusicService {

// Writes a short pop song for a spec: chord progression, bass, drums, a
// pentatonic melody with one note per sung character, and intro, interludes
// and outro to reach the requested length.
class MelodyComposer
{
public:
    static Score compose(const SongSpec &spec);
};

} // namespace MusicService
