#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

// Writes a Windows icon holding every given image as a 32-bit bitmap with an
// alpha channel (sizes up to 256 x 256).
class IcoWriter
{
public:
    static QByteArray encode(const QList<QImage> &images);
};
