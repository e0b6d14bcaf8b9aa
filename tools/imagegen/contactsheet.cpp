/*
 * Reads each file in the folder in name order, turning every image it holds into a labelled cell,
 * then lays the cells out eight to a row of 150-pixel squares on a dark sheet, each with its image
 * scaled to fit and its label beneath.
 */
#include "contactsheet.h"

#include <QDir>
#include <QImageReader>
#include <QPainter>

namespace {

struct Cell
{
    QString label;
    QImage image;
};

QImage tinted(const QImage &source, const QColor &colour)
{
    QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(image.rect(), colour);
    return image;
}

} // namespace

QImage ContactSheet::render(const QString &folder)
{
    QList<Cell> cells;
    const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    for (const QString &name : files) {
        QImageReader reader(QDir(folder).filePath(name));
        // A reader may report 0 images, so at least one read is tried; the first failed read ends
        // the file, which also passes over files that are not images.
        const int count = qMax(1, reader.imageCount());
        for (int i = 0; i < count; ++i) {
            const QImage image = reader.read();
            if (image.isNull())
                break;
            const QString label = count > 1
                ? QStringLiteral("%1 [%2] %3px").arg(name).arg(i).arg(image.width())
                : name;
            cells.append({ label, image });
            // Animations advance on read(); multi-size files need the jump.
            reader.jumpToNextImage();
        }
    }

    const int cellWidth = 150;
    const int cellHeight = 150;
    const int columns = 8;
    // Rows round up: 17 cells need 3; an empty folder still gives one row, 1200 by 150.
    const int rows = (static_cast<int>(cells.size()) + columns - 1) / columns;
    QImage sheet(columns * cellWidth, qMax(1, rows) * cellHeight, QImage::Format_RGB32);
    sheet.fill(QColor(0x13, 0x13, 0x1A));
    QPainter p(&sheet);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QFont font = p.font();
    font.setPixelSize(10);
    p.setFont(font);

    for (int i = 0; i < cells.size(); ++i) {
        const Cell &cell = cells.at(i);
        const QRect area((i % columns) * cellWidth, (i / columns) * cellHeight, cellWidth,
                         cellHeight);
        p.fillRect(area.adjusted(2, 2, -2, -2), QColor(0x27, 0x27, 0x2E));
        // Fits 80 by 80 but no larger than the image or 48, whichever is bigger: 16 and 32 pixels
        // show at 48, 64 at 64, 256 at 80.
        const QSize shown = cell.image.size()
                                .scaled(QSize(80, 80), Qt::KeepAspectRatio)
                                .boundedTo(cell.image.size().expandedTo(QSize(48, 48)));
        p.drawImage(QRect(area.left() + 8, area.top() + 8, shown.width(), shown.height()),
                    cell.image);
        // The glyph as the pages show it: small, tinted, on both themes.
        const bool glyph = cell.label.endsWith(QLatin1String("_line.png"))
            || (cell.image.width() == 48 && cell.label.endsWith(QLatin1String(".png")));
        // The glyph at 16 pixels, tinted dark on a light swatch, then untinted on an accent
        // swatch.
        if (glyph) {
            const QImage small
                = cell.image.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            p.fillRect(QRect(area.left() + 98, area.top() + 10, 40, 28), QColor(0xF5, 0xF5, 0xF7));
            p.drawImage(QPoint(area.left() + 110, area.top() + 16),
                        tinted(small, QColor(0x44, 0x44, 0x55)));
            p.fillRect(QRect(area.left() + 98, area.top() + 42, 40, 28), QColor(0xFF, 0x6B, 0x6B));
            p.drawImage(QPoint(area.left() + 110, area.top() + 48), small);
        }
        p.setPen(QColor(0xDD, 0xDD, 0xDD));
        p.drawText(QRect(area.left() + 6, area.bottom() - 40, cellWidth - 12, 36),
                   Qt::AlignLeft | Qt::AlignBottom | Qt::TextWrapAnywhere, cell.label);
    }
    return sheet;
}
