#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

// Pictures of the UI made into their final shape once, instead of by shader
// effects on every frame (which Qt Quick's software renderer cannot draw).
namespace ImageShaping {

// Scaled to cover the size, centred, cut to it.
QImage cropToFill(const QImage &image, QSize size);
// Cropped to fill the size with round corners; the radius is a fraction of the
// width (0.5: a circle).
QImage rounded(const QImage &image, QSize size, qreal radiusFraction);
// The picture's shape in one colour (its alpha times the colour's), fitted in
// the size keeping its proportions.
QImage tinted(const QImage &image, QSize size, const QColor &color);
// Cropped to fill the size, blurred beyond recognition, corners rounded by
// the radius in pixels.
QImage blurred(const QImage &image, QSize size, qreal cornerRadius);
// A soft round halo in the colour, strongest at 68 % of the radius (where a
// disc of two thirds of the size ends) and gone at the edge.
QImage glow(QSize size, const QColor &color);

// One shaping by name: "round", "tint", "blur" or "glow" with its argument as
// the UI writes it into an image address; a null image for an unknown one.
QImage apply(const QImage &image, const QString &operation, const QString &argument, QSize size);
bool needsSource(const QString &operation);

} // namespace ImageShaping
