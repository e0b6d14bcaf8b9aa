/*
 * Reads a whitespace-separated table that maps picture names to SVG icons, and turns each SVG into
 * a square white glyph whose alpha follows the icon's coverage. readTable and render are
 * independent static calls. Both report failure by returning an empty result and writing *error,
 * so callers must pass a non-null error pointer.
 */
#include "iconrasterizer.h"

#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

QList<IconEntry> IconRasterizer::readTable(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot read icon table %1").arg(path);
        return {};
    }
    QList<IconEntry> entries;
    int lineNumber = 0;
    while (!file.atEnd()) {
        ++lineNumber;
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // Blank lines and lines starting with '#' are skipped but still counted, so reported line
        // numbers match the file.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Splitting on runs of whitespace: "play.png actions/play.svg" gives two fields. A third
        // field, or a first field not ending in ".png", rejects the whole table rather than just
        // that line.
        const QStringList fields = line.split(QRegularExpression(QStringLiteral("\\s+")));
        if (fields.size() != 2 || !fields.at(0).endsWith(QLatin1String(".png"))) {
            *error = QStringLiteral("%1:%2: expected \"<picture>.png <icon>.svg\"")
                         .arg(path)
                         .arg(lineNumber);
            return {};
        }
        entries.append({ fields.at(0), fields.at(1) });
    }
    return entries;
}

QImage IconRasterizer::render(const QString &svgPath, int size, QString *error)
{
    QSvgRenderer renderer(svgPath);
    if (!renderer.isValid()) {
        *error = QStringLiteral("cannot read icon %1").arg(svgPath);
        return {};
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, size, size));
    // SourceIn keeps the alpha already drawn but replaces every colour with white, so whatever
    // stroke colour the SVG uses comes out white.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), Qt::white);
    painter.end();
    return image;
}
