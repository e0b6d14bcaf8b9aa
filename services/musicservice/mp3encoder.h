#pragma once

#include <cstdint>
#include <QByteArray>
#include <vector>

namespace MusicService {

// Encodes mono 16-bit samples as constant 128 kbit/s MP3 with LAME. The first
// frame is the Info tag (length, encoder delay and padding), so players know
// the duration from the first bytes.
class Mp3Encoder
{
public:
    static constexpr int bitRateKbps = 128;

    // Empty on failure.
    static QByteArray encode(const std::vector<std::int16_t> &samples, int sampleRate);
};

} // namespace MusicService
