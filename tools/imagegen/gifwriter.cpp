/*
 * Encodes equally sized frames as a looping GIF: a palette is built across all frames, then each
 * frame is written with its own graphic control block and LZW-compressed indices split into
 * 255-byte sub-blocks. BitWriter packs variable-width codes least significant bit first, and
 * Palette maps colours, reduced to a shared precision, onto table entries, with index 0 kept for
 * transparency.
 */
#include "gifwriter.h"

#include <QHash>
#include <vector>

namespace {

// GIF codes are at most 12 bits wide, so the dictionary holds 4096 entries.
constexpr int maxCodes = 4096;

class BitWriter
{
public:
    void write(int code, int bits)
    {
        // New bits go above those pending and whole bytes leave from the bottom: 3-bit codes 5
        // then 2 leave 0b010101 pending with 6 bits.
        m_accumulator |= static_cast<quint32>(code) << m_bitCount;
        m_bitCount += bits;
        while (m_bitCount >= 8) {
            m_bytes.append(static_cast<char>(m_accumulator & 0xFF));
            m_accumulator >>= 8;
            m_bitCount -= 8;
        }
    }
    QByteArray finish()
    {
        // A partial last byte is padded with zero bits.
        if (m_bitCount > 0)
            m_bytes.append(static_cast<char>(m_accumulator & 0xFF));
        m_accumulator = 0;
        m_bitCount = 0;
        return m_bytes;
    }

private:
    QByteArray m_bytes;
    quint32 m_accumulator = 0;
    int m_bitCount = 0;
};

void appendWord(QByteArray &out, int value)
{
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>((value >> 8) & 0xFF));
}

QByteArray lzwCompress(const std::vector<quint8> &indices, int minCodeSize)
{
    const int clearCode = 1 << minCodeSize;
    const int endCode = clearCode + 1;
    // next[code * 256 + byte] holds the code of the string "code + byte", 0 when unknown.
    std::vector<quint16> next(static_cast<size_t>(maxCodes) * 256, 0);
    BitWriter bits;
    // Codes start one bit wider than the minimum, leaving room for the clear and end codes.
    int codeSize = minCodeSize + 1;
    int lastCode = endCode;
    bits.write(clearCode, codeSize);

    int current = -1;
    for (quint8 pixel : indices) {
        if (current < 0) {
            current = pixel;
            continue;
        }
        const size_t slot = static_cast<size_t>(current) * 256 + pixel;
        if (next[slot] != 0) {
            current = next[slot];
            continue;
        }
        bits.write(current, codeSize);
        next[slot] = static_cast<quint16>(++lastCode);
        // With minCodeSize 2: clear is 4, end is 5, new codes start at 6 with 3 bits, and adding
        // code 8 widens to 4 bits.
        if (lastCode >= (1 << codeSize))
            ++codeSize;
        // At code 4095 the table is full, so a clear code is sent and the dictionary restarts.
        if (lastCode == maxCodes - 1) {
            bits.write(clearCode, codeSize);
            std::fill(next.begin(), next.end(), 0);
            codeSize = minCodeSize + 1;
            lastCode = endCode;
        }
        current = pixel;
    }
    // Flushes the last string; empty input writes only the clear and end codes.
    if (current >= 0)
        bits.write(current, codeSize);
    bits.write(endCode, codeSize);
    return bits.finish();
}

struct Palette
{
    QList<QRgb> colours; // index 0 is the transparent entry
    QHash<QRgb, int> index;
    int shift = 0;

    // The centre of the colour's bucket at the current precision.
    QRgb key(QRgb colour) const
    {
        // At shift 2 the mask is 0xFC and half is 2, so red 0x37 becomes 0x36, the middle of 0x34
        // to 0x37.
        if (shift == 0)
            return qRgb(qRed(colour), qGreen(colour), qBlue(colour));
        const int mask = (0xFF << shift) & 0xFF;
        const int half = 1 << (shift - 1);
        return qRgb((qRed(colour) & mask) | half, (qGreen(colour) & mask) | half,
                    (qBlue(colour) & mask) | half);
    }
};

bool opaque(QRgb pixel)
{
    return qAlpha(pixel) >= 128;
}

// Reduces precision until every colour of every frame fits in 255 entries.
Palette buildPalette(const QList<QImage> &frames)
{
    // Each pass drops one more low bit per channel; at shift 7 at most 8 buckets exist, so the
    // loop returns by then.
    for (int shift = 0; shift < 8; ++shift) {
        Palette palette;
        palette.shift = shift;
        palette.colours.append(qRgb(0, 0, 0));
        bool fits = true;
        for (const QImage &frame : frames) {
            // After an overflow this check also skips the remaining frames.
            for (int y = 0; y < frame.height() && fits; ++y) {
                const auto *line = reinterpret_cast<const QRgb *>(frame.constScanLine(y));
                for (int x = 0; x < frame.width(); ++x) {
                    if (!opaque(line[x]))
                        continue;
                    const QRgb key = palette.key(line[x]);
                    if (palette.index.contains(key))
                        continue;
                    if (palette.colours.size() == 256) {
                        fits = false;
                        break;
                    }
                    palette.index.insert(key, static_cast<int>(palette.colours.size()));
                    palette.colours.append(key);
                }
            }
        }
        if (fits)
            return palette;
    }
    return {};
}

} // namespace

QByteArray GifWriter::encode(const QList<QImage> &frames, int delayCentiseconds)
{
    if (frames.isEmpty())
        return {};
    const QSize size = frames.first().size();
    QList<QImage> argb;
    for (const QImage &frame : frames) {
        if (frame.size() != size)
            return {};
        argb.append(frame.convertToFormat(QImage::Format_ARGB32));
    }
    const Palette palette = buildPalette(argb);

    // Smallest power of two holding the palette: 20 entries give 5 bits and a 32-entry table
    // padded with black.
    int tableBits = 1;
    while ((1 << tableBits) < palette.colours.size())
        ++tableBits;
    // The LZW minimum code size may not go below 2, even for a two-colour table.
    const int minCodeSize = qMax(2, tableBits);

    QByteArray out("GIF89a");
    appendWord(out, size.width());
    appendWord(out, size.height());
    // Global table present, with colour resolution and table size both encoded as tableBits - 1.
    out.append(static_cast<char>(0x80 | ((tableBits - 1) << 4) | (tableBits - 1)));
    out.append('\0'); // background colour index
    out.append('\0'); // pixel aspect ratio
    for (int i = 0; i < (1 << tableBits); ++i) {
        const QRgb colour = i < palette.colours.size() ? palette.colours.at(i) : qRgb(0, 0, 0);
        out.append(static_cast<char>(qRed(colour)));
        out.append(static_cast<char>(qGreen(colour)));
        out.append(static_cast<char>(qBlue(colour)));
    }
    out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
    appendWord(out, 0); // loop forever
    out.append('\0');

    for (const QImage &frame : argb) {
        // Graphic control: restore to background, transparent index 0.
        out.append("\x21\xF9\x04\x09", 4);
        appendWord(out, delayCentiseconds);
        out.append('\0');
        out.append('\0');

        out.append('\x2C');
        appendWord(out, 0);
        appendWord(out, 0);
        appendWord(out, size.width());
        appendWord(out, size.height());
        out.append('\0');

        std::vector<quint8> indices;
        indices.reserve(static_cast<size_t>(size.width()) * static_cast<size_t>(size.height()));
        for (int y = 0; y < size.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(frame.constScanLine(y));
            for (int x = 0; x < size.width(); ++x) {
                // Each opaque pixel's key is already in the index, as the palette was built from
                // these frames at this shift.
                indices.push_back(
                    opaque(line[x]) ? static_cast<quint8>(palette.index.value(palette.key(line[x])))
                                    : 0);
            }
        }
        out.append(static_cast<char>(minCodeSize));
        const QByteArray data = lzwCompress(indices, minCodeSize);
        // Sub-blocks are led by their length: 600 bytes of data go out as 255, 255 and 90, then a
        // zero terminator.
        for (qsizetype pos = 0; pos < data.size(); pos += 255) {
            const qsizetype chunk = qMin<qsizetype>(255, data.size() - pos);
            out.append(static_cast<char>(chunk));
            out.append(data.constData() + pos, chunk);
        }
        out.append('\0');
    }
    out.append('\x3B');
    return out;
}
