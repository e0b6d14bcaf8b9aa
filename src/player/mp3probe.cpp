/*
 * Scans an MP3 file mapped into memory to tell whether it holds the whole stream. probe() skips an
 * ID3v2 tag at the start and an ID3v1 tag at the end. It then walks the layer III frame headers
 * one after another, summing their samples, and reads an Info/Xing byte count from the first
 * frame. isWhole() trusts that byte count when there is one, and otherwise compares the frames'
 * playing time with the expected song length.
 */
#include "mp3probe.h"

#include <QFile>

namespace {

// An ID3v1 tag has this fixed size and sits at the very end of the file, starting with "TAG".
constexpr qint64 id3v1Bytes = 128;
// How far the frames' length may differ from the expected length, either way, for isWhole() to
// still accept the file.
constexpr qint64 toleranceMs = 1000;

struct FrameHeader
{
    qint64 bytes = 0;
    int samples = 0;
    int sampleRate = 0;
    int sideInfoBytes = 0;
};

quint32 bigEndian32(const uchar *p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

// A layer III frame header at p, or bytes 0.
FrameHeader parseHeader(const uchar *p)
{
    static constexpr int mpeg1Kbps[16]
        = { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0 };
    static constexpr int mpeg2Kbps[16]
        = { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0 };
    static constexpr int mpeg1Rates[3] = { 44100, 48000, 32000 };
    FrameHeader header;
    // The frame sync needs all eleven leading bits set; anything else is reported as no frame
    // (bytes 0).
    if (p[0] != 0xff || (p[1] & 0xe0) != 0xe0)
        return header;
    const int version = (p[1] >> 3) & 3; // 0: 2.5, 2: 2, 3: 1
    const int layer = (p[1] >> 1) & 3; // 1: layer III
    const int bitrateIndex = p[2] >> 4;
    const int rateIndex = (p[2] >> 2) & 3;
    // Version value 1 and sample rate index 3 are reserved, and only layer III frames are
    // accepted, so any of these ends the scan.
    if (version == 1 || layer != 1 || rateIndex == 3)
        return header;
    const bool mpeg1 = version == 3;
    const int kbps = mpeg1 ? mpeg1Kbps[bitrateIndex] : mpeg2Kbps[bitrateIndex];
    if (kbps == 0)
        return header;
    // MPEG-2 halves the MPEG-1 rates and MPEG-2.5 quarters them: rate index 0 gives 44100 Hz,
    // 22050 Hz or 11025 Hz.
    header.sampleRate = mpeg1Rates[rateIndex] >> (mpeg1 ? 0 : (version == 2 ? 1 : 2));
    header.samples = mpeg1 ? 1152 : 576;
    const int padding = (p[2] >> 1) & 1;
    // For example, MPEG-1 at 128 kbps and 44100 Hz gives 144 * 128000 / 44100 = 417 bytes after
    // integer division, or 418 with the padding bit set.
    header.bytes = qint64(mpeg1 ? 144 : 72) * kbps * 1000 / header.sampleRate + padding;
    const bool mono = (p[3] >> 6) == 3;
    // The side information follows the 4-byte header, and its size depends on version and mono, so
    // it tells where an Info/Xing tag would begin.
    header.sideInfoBytes = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    return header;
}

qint64 id3v2Bytes(const uchar *data, qint64 size)
{
    if (size < 10 || data[0] != 'I' || data[1] != 'D' || data[2] != '3')
        return 0;
    // A syncsafe size uses seven bits per byte, so bytes 0, 0, 2, 1 give 2 * 128 + 1 = 257, and
    // the tag spans 267 bytes with its 10-byte header.
    const qint64 body = (qint64(data[6] & 0x7f) << 21) | (qint64(data[7] & 0x7f) << 14)
        | (qint64(data[8] & 0x7f) << 7) | qint64(data[9] & 0x7f);
    const bool footer = data[5] & 0x10;
    return 10 + body + (footer ? 10 : 0);
}

qint64 taggedBytes(const uchar *frame, const FrameHeader &header, qint64 available)
{
    // The tag starts after the header and the side info. It needs 16 bytes there: its name, the
    // flags, and up to two 32-bit fields.
    const qint64 tag = 4 + header.sideInfoBytes;
    if (available < tag + 16)
        return -1;
    const uchar *p = frame + tag;
    if (qstrncmp(reinterpret_cast<const char *>(p), "Xing", 4) != 0
        && qstrncmp(reinterpret_cast<const char *>(p), "Info", 4) != 0)
        return -1;
    const quint32 flags = bigEndian32(p + 4);
    if (!(flags & 2))
        return -1;
    // Flag 1 means a frame count comes first, which pushes the byte count from offset 8 to offset
    // 12. With flags 3 it is read at 12, with flags 2 at 8.
    return bigEndian32(p + ((flags & 1) ? 12 : 8));
}

} // namespace

Mp3Probe::Facts Mp3Probe::probe(const QString &path)
{
    Facts facts;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return facts;
    facts.fileBytes = file.size();
    if (facts.fileBytes < 4)
        return facts;
    // On a failed map the facts keep only fileBytes, so isWhole() then finds neither a tag count
    // nor frames and returns false.
    const uchar *data = file.map(0, facts.fileBytes);
    if (!data)
        return facts;
    const qint64 size = facts.fileBytes;
    const qint64 start = id3v2Bytes(data, size);
    // The ID3v1 tag is looked for only where it cannot overlap the ID3v2 tag at the start.
    const bool id3v1 = size - start >= id3v1Bytes
        && qstrncmp(reinterpret_cast<const char *>(data + size - id3v1Bytes), "TAG", 3) == 0;
    const qint64 end = id3v1 ? size - id3v1Bytes : size;
    facts.tagBytes = start + (id3v1 ? id3v1Bytes : 0);

    qint64 offset = start;
    qint64 samples = 0;
    int sampleRate = 0;
    // The walk stops at the first bad header, at a frame that would run past the audio end, or at
    // a change of sample rate. offset then marks the end of the whole frames.
    while (offset + 4 <= end) {
        const FrameHeader header = parseHeader(data + offset);
        if (header.bytes == 0 || offset + header.bytes > end
            || (sampleRate != 0 && header.sampleRate != sampleRate))
            break;
        // Only the first frame can carry the Info/Xing tag. end - offset keeps taggedBytes() from
        // reading past the audio.
        if (offset == start)
            facts.taggedBytes = taggedBytes(data + offset, header, end - offset);
        sampleRate = header.sampleRate;
        samples += header.samples;
        offset += header.bytes;
    }
    // Reaching the end needs the last frame to end exactly at end. A file cut mid-frame stops
    // short and gives false.
    facts.framesReachEnd = offset == end && samples > 0;
    // For example, 1000 MPEG-1 frames are 1,152,000 samples, which at 44100 Hz gives 26122 ms.
    facts.framesMs = sampleRate > 0 ? samples * 1000 / sampleRate : 0;
    file.unmap(const_cast<uchar *>(data));
    return facts;
}

bool Mp3Probe::isWhole(const QString &path, qint64 expectedMs)
{
    const Facts facts = probe(path);
    // The tag's count may or may not include the ID3 tags, so both sizes are accepted. For
    // example, a count of 4,000,000 matches a 4,000,128-byte file that ends in an ID3v1 tag.
    if (facts.taggedBytes >= 0)
        return facts.fileBytes - facts.tagBytes == facts.taggedBytes
            || facts.fileBytes == facts.taggedBytes;
    return facts.framesReachEnd && expectedMs > 0
        && qAbs(facts.framesMs - expectedMs) <= toleranceMs;
}
