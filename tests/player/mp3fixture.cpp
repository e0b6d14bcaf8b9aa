/*
 * Encodes a sine tone to MP3 with LAME and memoizes the bytes per seconds, bit rate and frequency.
 * The memo is a hash shared by all callers and guarded by a mutex, so repeated fixtures are
 * encoded once.
 */
#include "mp3fixture.h"

#include <QHash>
#include <QMutex>
#include <QtMath>

#include <lame/lame.h>

#include <vector>

namespace Mp3Fixture {

QByteArray tone(double seconds, int kbps, int frequency)
{
    static QMutex mutex;
    static QHash<QString, QByteArray> made;
    const QString key = QStringLiteral("%1/%2/%3").arg(seconds).arg(kbps).arg(frequency);
    QMutexLocker locker(&mutex);
    if (made.contains(key))
        return made.value(key);

    constexpr int rate = 44100;
    lame_global_flags *lame = lame_init();
    lame_set_num_channels(lame, 1);
    lame_set_in_samplerate(lame, rate);
    lame_set_out_samplerate(lame, rate);
    lame_set_mode(lame, MONO);
    lame_set_brate(lame, kbps);
    lame_set_quality(lame, 9);
    lame_set_bWriteVbrTag(lame, 1);
    lame_init_params(lame);

    const int total = int(seconds * rate);
    constexpr int block = 8192;
    std::vector<short> pcm(block);
    // LAME's stated worst case for n samples is 1.25·n + 7200 bytes; 2·n + 7200 covers it.
    std::vector<unsigned char> out(block * 2 + 7200);
    QByteArray mp3;
    // A 6 s tone is 264600 samples: 32 blocks of 8192 and a last one of 2456.
    for (int done = 0; done < total; done += block) {
        const int count = qMin(block, total - done);
        for (int i = 0; i < count; ++i)
            pcm[size_t(i)] = short(8000 * qSin(2 * M_PI * frequency * (done + i) / rate));
        const int bytes
            = lame_encode_buffer(lame, pcm.data(), pcm.data(), count, out.data(), int(out.size()));
        mp3.append(reinterpret_cast<const char *>(out.data()), qMax(0, bytes));
    }
    const int bytes = lame_encode_flush(lame, out.data(), int(out.size()));
    mp3.append(reinterpret_cast<const char *>(out.data()), qMax(0, bytes));
    const size_t tagSize = lame_get_lametag_frame(lame, out.data(), out.size());
    // LAME's Info frame replaces the first frame written, and only when it fits within the encoded
    // data.
    if (tagSize > 0 && tagSize <= size_t(mp3.size()))
        mp3.replace(qsizetype(0), qsizetype(tagSize), reinterpret_cast<const char *>(out.data()),
                    qsizetype(tagSize));
    lame_close(lame);
    made.insert(key, mp3);
    return mp3;
}

} // namespace Mp3Fixture
