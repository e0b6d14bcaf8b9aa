#pragma once

#include <QImage>
#include <QList>
#include <QString>

struct IconEntry
{
    QString picture; // file name inside the "image" folder
    QString source; // SVG path relative to the icon set's svg folder
};

// Turns outline SVG icons into white glyphs on transparency, ready to be
// tinted by the pages.
class IconRasterizer
{
public:
    static QList<IconEntry> readTable(const QString &path, QString *error);
    static QImage render(const QString &svgPath, int size, QString *error);
};
