/*
 * Builds a Windows .ico file in memory. Each image becomes a bitmap block: a 40-byte header, then
 * bottom-up 32-bit BGRA rows, then a 1-bit transparency mask. encode places the 6-byte file header
 * and one 16-byte directory entry per image ahead of all the blocks. appendWord and appendDword
 * write little-endian values. Every failure yields an empty array.
 */
#include "icowriter.h"

namespace {

// Writes only the low 16 bits, low byte first; any higher bits are dropped.
void appendWord(QByteArray &out, quint32 value)
{
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>((value >> 8) & 0xFF));
}

void appendDword(QByteArray &out, quint32 value)
{
    appendWord(out, value & 0xFFFF);
    appendWord(out, value >> 16);
}

QByteArray bitmap(const QImage &source)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const auto width = static_cast<quint32>(image.width());
    const auto height = static_cast<quint32>(image.height());
    // Mask rows are padded to a multiple of 4 bytes: width 48 gives (48 + 31) / 32 * 4 = 8 bytes,
    // and width 16 gives 4.
    const quint32 maskStride = ((width + 31) / 32) * 4;

    QByteArray out;
    appendDword(out, 40);
    appendDword(out, width);
    appendDword(out, height * 2); // colour rows followed by mask rows
    appendWord(out, 1);
    appendWord(out, 32);
    appendDword(out, 0);
    // Size of the pixel data after the header. For 16 x 16 this is 16 * 16 * 4 + 4 * 16 = 1088
    // bytes.
    appendDword(out, width * height * 4 + maskStride * height);
    appendDword(out, 0);
    appendDword(out, 0);
    appendDword(out, 0);
    appendDword(out, 0);

    // Rows are written from the last scan line to the first, since the bitmap stores them
    // bottom-up.
    for (int y = image.height() - 1; y >= 0; --y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            out.append(static_cast<char>(qBlue(line[x])));
            out.append(static_cast<char>(qGreen(line[x])));
            out.append(static_cast<char>(qRed(line[x])));
            out.append(static_cast<char>(qAlpha(line[x])));
        }
    }
    for (int y = image.height() - 1; y >= 0; --y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        QByteArray row(static_cast<qsizetype>(maskStride), '\0');
        for (int x = 0; x < image.width(); ++x) {
            // A set bit marks a fully transparent pixel, and bit 7 of each byte is the leftmost
            // pixel: x = 9 sets 0x40 in byte 1.
            if (qAlpha(line[x]) == 0)
                row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
        }
        out.append(row);
    }
    return out;
}

} // namespace

QByteArray IcoWriter::encode(const QList<QImage> &images)
{
    QList<QByteArray> bitmaps;
    for (const QImage &image : images) {
        // A single null image, or one larger than 256 on either side, rejects the whole set.
        if (image.isNull() || image.width() > 256 || image.height() > 256)
            return {};
        bitmaps.append(bitmap(image));
    }
    if (bitmaps.isEmpty())
        return {};

    QByteArray out;
    appendWord(out, 0);
    appendWord(out, 1);
    appendWord(out, static_cast<quint32>(images.size()));
    // The first bitmap starts right after the header and directory: with seven images that is 6 +
    // 16 * 7 = 118. Each entry then advances the offset by its own block size.
    auto offset = static_cast<quint32>(6 + 16 * images.size());
    for (int i = 0; i < images.size(); ++i) {
        out.append(static_cast<char>(images.at(i).width() & 0xFF)); // 0 means 256
        out.append(static_cast<char>(images.at(i).height() & 0xFF));
        out.append('\0');
        out.append('\0');
        appendWord(out, 1);
        appendWord(out, 32);
        appendDword(out, static_cast<quint32>(bitmaps.at(i).size()));
        appendDword(out, offset);
        offset += static_cast<quint32>(bitmaps.at(i).size());
    }
    for (const QByteArray &data : bitmaps)
        out.append(data);
    return out;
}
