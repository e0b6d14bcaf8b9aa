// The GIF and ICO encoders of the picture generator, checked by reading their
// output back with Qt's own decoders.
#include "artwork.h"
#include "gifwriter.h"
#include "icowriter.h"

#include <algorithm>
#include <QBuffer>
#include <QImageReader>
#include <QRandomGenerator>
#include <QtTest>

class TestImageWriters : public QObject
{
    Q_OBJECT

private slots:
    void gifRoundTrip_data();
    void gifRoundTrip();
    void gifReducesColoursBeyondPalette();
    void gifRejectsMismatchedFrames();
    void icoRoundTrip();
    void icoRejectsOversizedImage();
    void playingFramesLoopSeamlessly();
};

namespace {

// Decodes every image in data and converts it to ARGB32 so that pixels compare in one format.
// Decoding stops at the first image that fails, so a list shorter than expected shows a broken
// stream. When format is given, it receives the format the reader detected.
QList<QImage> readAll(const QByteArray &data, QByteArray *format = nullptr)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (format)
        *format = reader.format();
    QList<QImage> images;
    const int count = reader.imageCount();
    for (int i = 0; i < count; ++i) {
        // Icon files jump; animations advance by reading.
        if (i > 0)
            reader.jumpToImage(i);
        const QImage image = reader.read();
        if (image.isNull())
            break;
        images.append(image.convertToFormat(QImage::Format_ARGB32));
    }
    return images;
}

// Noise over a small palette with transparent holes: long enough to fill the
// LZW dictionary several times over.
QImage noise(QSize size, int colours, quint32 seed, int transparentPercent)
{
    // The palette generator is seeded by the colour count alone, so images with the same count
    // share one palette and seed changes only the layout and the holes.
    QRandomGenerator paletteRandom(colours);
    QList<QRgb> palette;
    for (int i = 0; i < colours; ++i) {
        palette.append(qRgb(paletteRandom.bounded(256), paletteRandom.bounded(256),
                            paletteRandom.bounded(256)));
    }
    QRandomGenerator random(seed);
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // bounded(100) yields 0 to 99, so a transparentPercent of 0 gives no holes and 90
            // makes about nine pixels in ten clear.
            const bool hole = static_cast<int>(random.bounded(100)) < transparentPercent;
            image.setPixel(x, y, hole ? qRgba(0, 0, 0, 0) : palette.at(random.bounded(colours)));
        }
    }
    return image;
}

// Compares as far as a round trip can keep. An expected alpha below 128 counts as clear and must
// decode to alpha 0. Any other pixel must decode with a nonzero alpha and the same RGB. For
// example, 0x80112233 counts as drawn and needs an RGB of 112233 back. On failure, where receives
// the size or the first mismatching pixel in hex.
bool samePixels(const QImage &expected, const QImage &actual, QString *where)
{
    if (expected.size() != actual.size()) {
        *where = QStringLiteral("size");
        return false;
    }
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb e = expected.pixel(x, y);
            const QRgb a = actual.pixel(x, y);
            const bool eClear = qAlpha(e) < 128;
            const bool aClear = qAlpha(a) == 0;
            if (eClear != aClear
                || (!eClear && qRgb(qRed(e), qGreen(e), qBlue(e)) != (a | 0xFF000000u))) {
                *where = QStringLiteral("%1,%2: %3 vs %4")
                             .arg(x)
                             .arg(y)
                             .arg(e, 8, 16, QLatin1Char('0'))
                             .arg(a, 8, 16, QLatin1Char('0'));
                return false;
            }
        }
    }
    return true;
}

} // namespace

void TestImageWriters::gifRoundTrip_data()
{
    QTest::addColumn<QList<QImage>>("frames");
    QImage flat(40, 30, QImage::Format_ARGB32);
    flat.fill(qRgb(0xFF, 0x6B, 0x6B));
    QImage clear(7, 5, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    QImage dot(1, 1, QImage::Format_ARGB32);
    dot.fill(qRgb(1, 2, 3));

    // The rows cover long runs of one colour, an image with no visible pixel, the 1 x 1 minimum,
    // two colours, 255 colours over 60,000 pixels per frame, and odd sizes with 90 percent holes.
    QTest::addRow("one colour, long runs") << QList<QImage> { flat, flat };
    QTest::addRow("fully transparent") << QList<QImage> { clear };
    QTest::addRow("single pixel") << QList<QImage> { dot };
    QTest::addRow("two colours") << QList<QImage> { noise({ 64, 64 }, 2, 1, 0) };
    QTest::addRow("dictionary refills, 255 colours")
        << QList<QImage> { noise({ 300, 200 }, 255, 2, 10), noise({ 300, 200 }, 255, 3, 50) };
    QTest::addRow("odd sizes, sparse")
        << QList<QImage> { noise({ 33, 17 }, 9, 4, 90), noise({ 33, 17 }, 9, 5, 0) };
}

void TestImageWriters::gifRoundTrip()
{
    QFETCH(QList<QImage>, frames);
    const QByteArray data = GifWriter::encode(frames, 7);
    // GIF89a is the header version of the format that carries the animation and transparency
    // extensions.
    QVERIFY(data.startsWith("GIF89a"));
    QByteArray format;
    const QList<QImage> decoded = readAll(data, &format);
    QCOMPARE(format, QByteArray("gif"));
    QCOMPARE(decoded.size(), frames.size());
    for (int i = 0; i < frames.size(); ++i) {
        QString where;
        QVERIFY2(samePixels(frames.at(i), decoded.at(i), &where),
                 qPrintable(QStringLiteral("frame %1 at %2").arg(i).arg(where)));
    }
}

void TestImageWriters::gifReducesColoursBeyondPalette()
{
    // The pixel (x, y) gets the colour (x, 4y, 255 - x), so all 16,384 pixels differ, far beyond a
    // 256-entry palette, and the encoder has to reduce them; any channel may be off by up to 63.
    QImage gradient(256, 64, QImage::Format_ARGB32);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 256; ++x)
            gradient.setPixel(x, y, qRgb(x, y * 4, 255 - x));
    }
    const QList<QImage> decoded = readAll(GifWriter::encode({ gradient }, 10));
    QCOMPARE(decoded.size(), 1);
    int worst = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 256; ++x) {
            const QRgb e = gradient.pixel(x, y);
            const QRgb a = decoded.first().pixel(x, y);
            // Reducing the colours must not introduce any transparency.
            QCOMPARE(qAlpha(a), 255);
            worst = std::max({ worst, qAbs(qRed(e) - qRed(a)), qAbs(qGreen(e) - qGreen(a)),
                               qAbs(qBlue(e) - qBlue(a)) });
        }
    }
    QVERIFY2(worst < 64, qPrintable(QString::number(worst)));
}

void TestImageWriters::gifRejectsMismatchedFrames()
{
    // Both an empty list of frames and frames of differing size yield an empty result rather than
    // a file.
    QVERIFY(GifWriter::encode({}, 5).isEmpty());
    QImage a(10, 10, QImage::Format_ARGB32);
    QImage b(11, 10, QImage::Format_ARGB32);
    a.fill(Qt::red);
    b.fill(Qt::red);
    QVERIFY(GifWriter::encode({ a, b }, 5).isEmpty());
}

void TestImageWriters::icoRoundTrip()
{
    QList<QImage> images;
    // The sizes run from 256 down to an unusual 13, and every third diagonal, where (x + y) % 3 is
    // 0, is fully transparent so that the mask is tested.
    for (int size : { 256, 48, 16, 13 }) {
        QImage image(size, size, QImage::Format_ARGB32);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const int alpha = (x + y) % 3 == 0 ? 0 : 255;
                // Red ramps with x and green with y, so a flipped row or column order shows up as
                // a colour mismatch.
                image.setPixel(x, y, qRgba(x * 255 / size, y * 255 / size, 99, alpha));
            }
        }
        images.append(image);
    }
    QByteArray format;
    const QList<QImage> decoded = readAll(IcoWriter::encode(images), &format);
    QCOMPARE(format, QByteArray("ico"));
    QCOMPARE(decoded.size(), images.size());
    for (int i = 0; i < images.size(); ++i) {
        QString where;
        QVERIFY2(samePixels(images.at(i), decoded.at(i), &where),
                 qPrintable(QStringLiteral("image %1 at %2").arg(i).arg(where)));
    }
}

void TestImageWriters::icoRejectsOversizedImage()
{
    QImage big(257, 257, QImage::Format_ARGB32);
    big.fill(Qt::white);
    // 257 is one past the largest size accepted; an empty list also yields nothing.
    QVERIFY(IcoWriter::encode({ big }).isEmpty());
    QVERIFY(IcoWriter::encode({}).isEmpty());
}

void TestImageWriters::playingFramesLoopSeamlessly()
{
    const QList<QImage> frames = Artwork::playingFrames(64, 24);
    QCOMPARE(frames.size(), 24);
    // Counts the pixels that flip between drawn and clear: integer division by 128 maps alpha 0 to
    // 127 onto 0 and 128 to 255 onto 1.
    const auto changed = [](const QImage &a, const QImage &b) {
        int count = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x)
                count += qAlpha(a.pixel(x, y)) / 128 != qAlpha(b.pixel(x, y)) / 128;
        }
        return count;
    };
    int largestStep = 0;
    for (int i = 0; i + 1 < frames.size(); ++i) {
        const int step = changed(frames.at(i), frames.at(i + 1));
        // Each consecutive pair of frames must differ in at least one pixel.
        QVERIFY2(step > 0,
                 qPrintable(QStringLiteral("frames %1 and %2 are alike").arg(i).arg(i + 1)));
        largestStep = qMax(largestStep, step);
    }
    // Wrapping from the last frame to the first is no bigger a jump than any step.
    QVERIFY(changed(frames.last(), frames.first()) <= largestStep);
}

QTEST_MAIN(TestImageWriters)
#include "tst_imagewriters.moc"
