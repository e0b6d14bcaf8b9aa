#pragma once

#include <QImage>
#include <QList>

// The program's own pictures, drawn in the theme's coral accent.
class Artwork
{
public:
    // Square vinyl record on a dusky gradient: cover and avatar fallback.
    static QImage defaultCover(int size);
    // White beamed note on the accent gradient. fullBleed fills the square
    // (the pages round it themselves); otherwise a rounded tile on transparency.
    static QImage brandMark(int size, bool fullBleed);
    // Equaliser bars bouncing in a seamless loop, on transparency.
    static QList<QImage> playingFrames(int size, int frameCount);
};
