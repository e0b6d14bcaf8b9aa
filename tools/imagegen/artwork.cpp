/*
 * Paints the program's pictures with QPainter on square images whose geometry all scales from the
 * requested size. The cover and the brand tile share one five-bar mark, built in a unit square and
 * mapped into place with a transform; the animation frames draw their own four bars. Transparent
 * canvases use premultiplied ARGB, while the cover is opaque RGB since its background fills every
 * pixel.
 */
#include "artwork.h"

#include <QConicalGradient>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

namespace {

const QColor accent(0xFF, 0x6B, 0x6B);
const QColor accentLight(0xFF, 0x9E, 0x80);
const QColor accentDeep(0xD9, 0x3D, 0x5C);

QImage transparentCanvas(int size)
{
    // QImage leaves new pixels uninitialised, so this fill is what keeps unpainted areas clear.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Five rounded bars, tall at the sides and low in the middle: an equaliser
// drawn as the letter M, inside the unit square.
QPainterPath markPath()
{
    const qreal heights[] = { 0.56, 0.40, 0.26, 0.40, 0.56 };
    const qreal width = 0.12;
    const qreal gap = 0.05;
    // Centres the row: five bars of 0.12 and four gaps of 0.05 span 0.80, so left is 0.10.
    const qreal left = (1.0 - (5 * width + 4 * gap)) / 2;
    // One shared bottom edge that centres the tallest bar vertically: 0.5 + 0.28 = 0.78.
    const qreal bottom = 0.5 + heights[0] / 2;
    QPainterPath path;
    for (int i = 0; i < 5; ++i) {
        path.addRoundedRect(
            QRectF(left + i * (width + gap), bottom - heights[i], width, heights[i]), width / 2,
            width / 2);
    }
    return path;
}

} // namespace

QImage Artwork::defaultCover(int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;

    QLinearGradient background(0, 0, s, s);
    background.setColorAt(0, QColor(0x3B, 0x24, 0x3F));
    background.setColorAt(0.55, QColor(0x22, 0x1B, 0x2E));
    background.setColorAt(1, QColor(0x15, 0x15, 0x1D));
    p.fillRect(image.rect(), background);
    QRadialGradient glow(QPointF(s * 0.5, s * 0.5), s * 0.62);
    glow.setColorAt(0, QColor(accent.red(), accent.green(), accent.blue(), 90));
    glow.setColorAt(1, Qt::transparent);
    p.fillRect(image.rect(), glow);

    const QPointF centre(s / 2, s / 2);
    const qreal record = s * 0.40;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawEllipse(centre + QPointF(0, s * 0.012), record * 1.02, record * 1.02);
    p.setBrush(QColor(0x12, 0x12, 0x17));
    p.drawEllipse(centre, record, record);

    QPen groove(QColor(255, 255, 255, 16));
    groove.setWidthF(qMax<qreal>(1, s / 300));
    p.setPen(groove);
    p.setBrush(Qt::NoBrush);
    // Grooves from 44% to 97% of the record radius every 4.5%: twelve rings, each at least one
    // pixel wide.
    for (qreal r = record * 0.44; r < record * 0.97; r += record * 0.045)
        p.drawEllipse(centre, r, r);

    // Starts at 35 degrees, with two faint peaks about half a turn apart as streaks of reflected
    // light.
    QConicalGradient sheen(centre, 35);
    sheen.setColorAt(0, QColor(255, 255, 255, 0));
    sheen.setColorAt(0.08, QColor(255, 255, 255, 38));
    sheen.setColorAt(0.18, QColor(255, 255, 255, 0));
    sheen.setColorAt(0.5, QColor(255, 255, 255, 0));
    sheen.setColorAt(0.58, QColor(255, 255, 255, 30));
    sheen.setColorAt(0.68, QColor(255, 255, 255, 0));
    sheen.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sheen);
    p.drawEllipse(centre, record, record);

    // The label is 36% of the record radius: a 300-pixel cover has record radius 120 and label
    // radius 43.2.
    const qreal label = record * 0.36;
    QLinearGradient labelFill(centre - QPointF(label, label), centre + QPointF(label, label));
    labelFill.setColorAt(0, accentLight);
    labelFill.setColorAt(1, accentDeep);
    p.setBrush(labelFill);
    p.drawEllipse(centre, label, label);

    QTransform markTransform;
    // Maps the unit square onto one 1.4 label radii wide centred on the label, so the mark's 0.10
    // to 0.90 width lands within 0.56 label radii of the centre.
    markTransform.translate(centre.x() - label * 0.7, centre.y() - label * 0.7);
    markTransform.scale(label * 1.4, label * 1.4);
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawPath(markTransform.map(markPath()));
    return image;
}

QImage Artwork::brandMark(int size, bool fullBleed)
{
    QImage image = transparentCanvas(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    const bool small = size <= 32;
    const qreal inset = fullBleed || small ? 0 : s * 0.04;
    const QRectF tile = QRectF(0, 0, s, s).adjusted(inset, inset, -inset, -inset);
    // Square corners for fullBleed; otherwise 64 pixels gives inset 2.56, tile 58.88 and radius
    // about 13.5.
    const qreal radius = fullBleed ? 0 : tile.width() * 0.23;

    QLinearGradient fill(tile.topLeft(), tile.bottomRight());
    fill.setColorAt(0, accentLight);
    fill.setColorAt(0.5, accent);
    fill.setColorAt(1, accentDeep);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(tile, radius, radius);

    if (small) {
        // Whole pixels keep the bars sharp at tray and title-bar sizes.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setBrush(Qt::white);
        const QList<qreal> heights = size >= 24 ? QList<qreal> { 0.56, 0.40, 0.26, 0.40, 0.56 }
                                                : QList<qreal> { 0.56, 0.32, 0.56 };
        const int width = size >= 32 ? 3 : 2;
        // At 24 to 31 pixels the gap shrinks to 1, so five 2-pixel bars span 14.
        const int gap = size >= 24 && size < 32 ? 1 : 2;
        const int count = static_cast<int>(heights.size());
        // At 16 pixels: three bars 2 wide with gaps of 2 span 10, so left is 3; the tallest is
        // qRound(8.96) = 9, bottom is (16 + 9) / 2 = 12, and the middle bar is 5 high.
        const int left = (size - (count * width + (count - 1) * gap)) / 2;
        const int tallest = qRound(heights.first() * size);
        const int bottom = (size + tallest) / 2;
        for (int i = 0; i < count; ++i) {
            const int height = qRound(heights.at(i) * size);
            p.drawRect(QRect(left + i * (width + gap), bottom - height, width, height));
        }
        return image;
    }

    QRadialGradient shine(tile.topLeft() + QPointF(tile.width() * 0.3, tile.height() * 0.2),
                          tile.width() * 0.7);
    shine.setColorAt(0, QColor(255, 255, 255, 60));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(shine);
    p.drawRoundedRect(tile, radius, radius);

    QTransform markTransform;
    // The mark's unit square takes the middle 76% of the tile, leaving 12% on each side.
    markTransform.translate(tile.left() + tile.width() * 0.12, tile.top() + tile.height() * 0.12);
    markTransform.scale(tile.width() * 0.76, tile.height() * 0.76);
    const QPainterPath mark = markTransform.map(markPath());
    if (size >= 48) {
        p.setBrush(QColor(0x80, 0x20, 0x30, 60));
        p.drawPath(mark.translated(0, s * 0.02));
    }
    p.setBrush(Qt::white);
    p.drawPath(mark);
    return image;
}

QList<QImage> Artwork::playingFrames(int size, int frameCount)
{
    const int bars = 4;
    const qreal s = size;
    const qreal gap = s * 0.09;
    // At 100 pixels: gap 9, bar width (84 - 27) / 4 = 14.25, and the 84-pixel row starts at left
    // 8.
    const qreal width = (s * 0.84 - gap * (bars - 1)) / bars;
    const qreal left = (s - (width * bars + gap * (bars - 1))) / 2;
    const qreal bottom = s * 0.88;
    const qreal minHeight = s * 0.16;
    const qreal maxHeight = s * 0.76;
    const qreal phases[bars] = { 0.0, 0.55, 0.2, 0.75 };
    const qreal speeds[bars] = { 1, 2, 1, 2 }; // whole cycles per loop, so the loop is seamless

    QList<QImage> frames;
    for (int f = 0; f < frameCount; ++f) {
        QImage image = transparentCanvas(size);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        QLinearGradient fill(0, bottom - maxHeight, 0, bottom);
        fill.setColorAt(0, accentLight);
        fill.setColorAt(1, accent);
        p.setBrush(fill);
        // t runs from 0 up to but not including 1, so the last frame leads back into the first.
        const qreal t = static_cast<qreal>(f) / frameCount;
        for (int b = 0; b < bars; ++b) {
            // Raised cosine from 0 to 1: bar 1 at t = 0 has phase 0.55, cos(1.1π) ≈ -0.95, so wave
            // ≈ 0.98, almost full height.
            const qreal wave = 0.5 - 0.5 * qCos(2 * M_PI * (t * speeds[b] + phases[b]));
            const qreal height = minHeight + (maxHeight - minHeight) * wave;
            const QRectF bar(left + b * (width + gap), bottom - height, width, height);
            p.drawRoundedRect(bar, width * 0.3, width * 0.3);
        }
        frames.append(image);
    }
    return frames;
}
