/*
 * Encodes a whole mono PCM buffer to MP3 in one call. A LAME context held by unique_ptr, and
 * closed on every return, is set up for constant bit rate with an Info tag. The samples are fed to
 * it in fixed chunks and the encoder is flushed. Finally the tag frame is requested and copied
 * over the frame reserved at the start of the output.
 */
#include "mp3encoder.h"

#include <cstring>
#include <lame/lame.h>
#include <memory>

namespace MusicService {

QByteArray Mp3Encoder::encode(const std::vector<std::int16_t> &samples, int sampleRate)
{
    std::unique_ptr<lame_global_flags, int (*)(lame_global_flags *)> lame(lame_init(), lame_close);
    if (!lame)
        return {};
    lame_set_in_samplerate(lame.get(), sampleRate);
    lame_set_out_samplerate(lame.get(), sampleRate);
    lame_set_num_channels(lame.get(), 1);
    lame_set_mode(lame.get(), MONO);
    lame_set_brate(lame.get(), bitRateKbps);
    lame_set_VBR(lame.get(), vbr_off);
    lame_set_quality(lame.get(), 7);
    lame_set_bWriteVbrTag(lame.get(), 1);
    lame_set_write_id3tag_automatic(lame.get(), 0);
    if (lame_init_params(lame.get()) < 0)
        return {};

    QByteArray out;
    const int chunk = 1152 * 32;
    // One chunk's worst-case output per LAME's sizing rule: 1.25 × samples + 7200 bytes.
    std::vector<unsigned char> buffer(std::size_t(chunk * 5 / 4 + 7200));
    for (std::size_t pos = 0; pos < samples.size(); pos += chunk) {
        // The last chunk may be shorter; an empty input skips the loop, and only the flush
        // produces bytes.
        const int n = int(std::min<std::size_t>(chunk, samples.size() - pos));
        // LAME takes a non-const pointer but does not write through it.
        auto *pcm = const_cast<short *>(samples.data() + pos);
        const int written
            = lame_encode_buffer(lame.get(), pcm, nullptr, n, buffer.data(), int(buffer.size()));
        if (written < 0)
            return {};
        out.append(reinterpret_cast<const char *>(buffer.data()), written);
    }
    const int flushed = lame_encode_flush(lame.get(), buffer.data(), int(buffer.size()));
    if (flushed < 0)
        return {};
    out.append(reinterpret_cast<const char *>(buffer.data()), flushed);

    // LAME reserved the first frame for the tag; fill it in now.
    const std::size_t tagSize = lame_get_lametag_frame(lame.get(), buffer.data(), buffer.size());
    // The tag is copied only when it fits inside the encoded data; otherwise the reserved frame
    // stays as encoded.
    if (tagSize > 0 && tagSize <= std::size_t(out.size()))
        std::memcpy(out.data(), buffer.data(), tagSize);
    return out;
}

} // namespace MusicService
