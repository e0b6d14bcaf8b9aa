#pragma once

#include "score.h"

#include <cstdint>
#include <vector>

namespace MusicService {

// Turns a score into mono 16-bit samples: wavetable and plucked-string lead,
// soft pad, bass and a small drum kit, with an echo on the lead.
class AudioRenderer
{
public:
    static constexpr int sampleRate = 32000;

    static std::vector<std::int16_t> render(const Score &score, quint64 seed);
};

} // namespace MusicService
