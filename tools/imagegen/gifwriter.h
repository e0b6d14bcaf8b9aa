#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

// Writes an endlessly looping GIF89a animation. Pixels with alpha below 128
// become transparent; the remaining colours share one global palette.
class GifWriter
{
public:
    static QByteArray encode(const QList<QImage> &frames, int delayCentiseconds);
};
