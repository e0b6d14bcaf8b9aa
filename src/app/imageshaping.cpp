/*
 * Builds the final pixels of UI pictures once on the CPU: cropping, rounding, tinting, blurring
 * and glows, all in premultiplied ARGB32. apply() is the single entry by name: it parses the text
 * argument and dispatches to one operation. Every operation first turns a zero or negative size
 * into a usable one, and returns a null image when the source or size is unusable.
 */
#include "imageshaping.h"

#include <algorithm>
#include <array>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace ImageShaping {

namespace {

// Pictures are scaled premultiplied: Qt 6.4 scales a straight-alpha picture to
// some sizes with edge pixels brighter than their alpha, which blend as
// wrong colours once the picture is premultiplied.
QImage scaledPremultiplied(const QImage &image, QSize size, Qt::AspectRatioMode mode)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
        .scaled(size, mode, Qt::SmoothTransformation);
}

// A missing side takes the other's value, so (0, 40) becomes 40x40. With both missing, the picture
// keeps its own size.
QSize validSize(QSize size, const QImage &image)
{
    if (size.width() <= 0 && size.height() <= 0)
        return image.size();
    if (size.width() <= 0)
        size.setWidth(size.height());
    if (size.height() <= 0)
        size.setHeight(size.width());
    return size;
}

QImage transparentImage(QSize size)
{
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    return out;
}

// One horizontal pass of a box blur of the given radius, written transposed so
// that calling it twice blurs both directions.
QImage boxBlurTransposed(const QImage &in, int radius)
{
    // The output is h by w, so pixel (x, y) of the input lands at (y, x).
    const int w = in.width();
    const int h = in.height();
    QImage out(h, w, QImage::Format_ARGB32_Premultiplied);
    // With radius 2 the window covers 5 pixels, and each channel sum is divided by 5.
    const int window = 2 * radius + 1;
    for (int y = 0; y < h; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(in.constScanLine(y));
        std::array<int, 4> sum { 0, 0, 0, 0 };
        auto add = [&](QRgb p, int sign) {
            sum[0] += sign * qAlpha(p);
            sum[1] += sign * qRed(p);
            sum[2] += sign * qGreen(p);
            sum[3] += sign * qBlue(p);
        };
        // Indexes are clamped, so pixels beyond the ends repeat the edge pixel, and the edges do
        // not fade toward black.
        for (int i = -radius; i <= radius; ++i)
            add(line[std::clamp(i, 0, w - 1)], 1);
        for (int x = 0; x < w; ++x) {
            auto *target = reinterpret_cast<QRgb *>(out.scanLine(x));
            target[y] = qRgba(sum[1] / window, sum[2] / window, sum[3] / window, sum[0] / window);
            // Sliding window: the pixel entering on the right is added and the one leaving on the
            // left is taken away. Each row therefore costs one pass, whatever the radius.
            add(line[std::clamp(x + radius + 1, 0, w - 1)], 1);
            add(line[std::clamp(x - radius, 0, w - 1)], -1);
        }
    }
    return out;
}

QImage clippedRoundRect(const QImage &fill, qreal radius)
{
    // Starts transparent, so everything outside the rounded rectangle stays see-through.
    QImage out = transparentImage(fill.size());
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    // The picture is the brush, so its pixels fill the shape in place at the same size.
    painter.setBrush(QBrush(fill));
    painter.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(fill.size())), radius, radius);
    return out;
}

} // namespace

QImage cropToFill(const QImage &image, QSize size)
{
    size = validSize(size, image);
    if (image.isNull() || size.isEmpty())
        return {};
    // For example, a 400x200 picture into 100x100 scales to 200x100, and the copy starts at x = 50
    // to keep the centre.
    const QImage scaled = scaledPremultiplied(image, size, Qt::KeepAspectRatioByExpanding);
    return scaled.copy((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2,
                       size.width(), size.height());
}

QImage rounded(const QImage &image, QSize size, qreal radiusFraction)
{
    const QImage filled = cropToFill(image, size);
    if (filled.isNull())
        return {};
    // The fraction is clamped to 0..0.5 of the width. At 0.5, a 100-wide square gets radius 50,
    // which is a circle.
    return clippedRoundRect(filled, std::clamp(radiusFraction, 0.0, 0.5) * filled.width());
}

QImage tinted(const QImage &image, QSize size, const QColor &color)
{
    size = validSize(size, image);
    if (image.isNull() || size.isEmpty())
        return {};
    QImage out = scaledPremultiplied(image, size, Qt::KeepAspectRatio);
    QPainter painter(&out);
    // SourceIn keeps the picture's alpha and replaces every colour with the given one.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(out.rect(), color);
    return out;
}

QImage blurred(const QImage &image, QSize size, qreal cornerRadius)
{
    size = validSize(size, image);
    if (image.isNull() || size.isEmpty())
        return {};
    // Blurring a small copy and scaling it up looks the same as a wide blur of
    // the full size, at a tiny part of the work.
    constexpr int reduction = 16;
    // A 320x320 target blurs a 20x20 copy. Each side is at least 1 pixel, so tiny targets still
    // work.
    QImage small = cropToFill(
        image,
        QSize(std::max(1, size.width() / reduction), std::max(1, size.height() / reduction)));
    // Each pass blurs across and down, because two transposed passes bring the image back upright.
    // Three passes of repeated box blurs come close to a smooth bell-shaped blur.
    for (int pass = 0; pass < 3; ++pass)
        small = boxBlurTransposed(boxBlurTransposed(small, 2), 2);
    const QImage full = small.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return cornerRadius > 0 ? clippedRoundRect(full, cornerRadius)
                            : full.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage glow(QSize size, const QColor &color)
{
    if (size.isEmpty())
        return {};
    QImage out = transparentImage(size);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(size.width() / 2.0, size.height() / 2.0);
    // The radius is half the shorter side, so a non-square size gets a circle's falloff inside an
    // ellipse.
    QRadialGradient gradient(centre, std::min(size.width(), size.height()) / 2.0);
    auto at = [&color](qreal alpha) {
        QColor c = color;
        c.setAlphaF(float(alpha));
        return c;
    };
    gradient.setColorAt(0.0, at(0.7));
    gradient.setColorAt(0.66, at(0.6));
    gradient.setColorAt(0.76, at(0.3));
    gradient.setColorAt(0.88, at(0.1));
    gradient.setColorAt(1.0, at(0.0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(out.rect());
    return out;
}

bool needsSource(const QString &operation)
{
    // Only glow draws from a colour alone; every other name needs a source picture.
    return operation != QLatin1String("glow");
}

QImage apply(const QImage &image, const QString &operation, const QString &argument, QSize size)
{
    if (operation == QLatin1String("round")) {
        bool ok = false;
        // An argument that is not a number gives a null image rather than a default shape.
        const qreal fraction = argument.toDouble(&ok);
        return ok ? rounded(image, size, fraction) : QImage();
    }
    if (operation == QLatin1String("blur")) {
        bool ok = false;
        const qreal radius = argument.toDouble(&ok);
        return ok ? blurred(image, size, radius) : QImage();
    }
    // The argument is a colour without its '#'. It is checked before the name, so any other name
    // with a bad colour is also null.
    const QColor color(QLatin1Char('#') + argument);
    if (!color.isValid())
        return {};
    if (operation == QLatin1String("tint"))
        return tinted(image, size, color);
    if (operation == QLatin1String("glow"))
        return glow(size, color);
    return {};
}

} // namespace ImageShaping
