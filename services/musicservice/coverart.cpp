/*
 * Draws a square cover as JPEG bytes from a key. The MD5 of the key seeds a Prng, so the same key
 * always gives the same colours, glows and waves, while size only scales the picture. Everything
 * is drawn in a 100 by 100 space, with an optional glyph in the top-left corner.
 */
#include "coverart.h"

#include "prng.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtEndian>

namespace MusicService {

QByteArray CoverArt::jpeg(const QString &key, const QString &glyph, int size)
{
    // Out-of-range sizes are clamped to 16..1024 rather than rejected.
    size = std::clamp(size, minSize, maxSize);
    const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Md5);
    // The first eight digest bytes, read big-endian, become the seed.
    Prng rng(qFromBigEndian<quint64>(digest.constData()));

    QImage image(size, size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // For example, size 300 scales by 3, so the 100-unit square fills all 300 pixels.
    p.scale(size / 100.0, size / 100.0); // draw in a 100 x 100 space

    const int hue = rng.range(0, 359);
    // The second hue lies 30 to 150 degrees further round the wheel; hue 300 plus 100 wraps to 40.
    const int hue2 = (hue + rng.range(30, 150)) % 360;
    QLinearGradient background(0, 0, 100, 100);
    background.setColorAt(0, QColor::fromHsv(hue, rng.range(120, 200), rng.range(150, 230)));
    background.setColorAt(1, QColor::fromHsv(hue2, rng.range(140, 230), rng.range(60, 140)));
    p.fillRect(QRectF(0, 0, 100, 100), background);

    p.setPen(Qt::NoPen);
    const int circles = rng.range(3, 6);
    for (int i = 0; i < circles; ++i) {
        const QPointF centre(rng.range(0, 100), rng.range(0, 100));
        const double radius = rng.range(12, 45);
        QRadialGradient glow(centre, radius);
        QColor c = QColor::fromHsv((hue + rng.range(0, 80)) % 360, rng.range(60, 180), 255);
        c.setAlpha(rng.range(60, 140));
        glow.setColorAt(0, c);
        c.setAlpha(0);
        glow.setColorAt(1, c);
        p.setBrush(glow);
        p.drawEllipse(centre, radius, radius);
    }

    // A few soft waves across the lower half.
    for (int w = 0; w < 3; ++w) {
        QPainterPath path;
        const double base = 60 + w * 10 + rng.range(-5, 5);
        const double amplitude = rng.range(3, 9);
        path.moveTo(0, base);
        for (int x = 0; x <= 100; x += 5)
            path.lineTo(x, base + amplitude * std::sin((x + w * 17 + rng.range(0, 3)) / 12.0));
        path.lineTo(100, 100);
        path.lineTo(0, 100);
        path.closeSubpath();
        // Alpha rises from 28 to 38 to 48, so each lower wave is more opaque.
        p.setBrush(QColor(255, 255, 255, 28 + w * 10));
        p.drawPath(path);
    }

    // Text is drawn only when the application object is a QGuiApplication, which font rendering
    // needs; otherwise the cover has no glyph.
    if (!glyph.isEmpty() && qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QFont font;
        font.setFamilies(
            { QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC") });
        font.setPixelSize(46);
        font.setBold(true);
        p.setFont(font);
        p.setPen(QColor(255, 255, 255, 215));
        p.drawText(QRectF(8, 6, 60, 60), Qt::AlignLeft | Qt::AlignTop, glyph);
    }
    p.end();

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

} // namespace MusicService
