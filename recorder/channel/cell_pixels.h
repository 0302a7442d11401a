#pragma once
// A cell's marks written straight into its pixels (32 bits a pixel), for a
// cell drawn without opening a painter: the same pixels as QPainter makes.

#include <QImage>
#include <QPoint>

namespace channel {

// A picture with premultiplied alpha over the target at `at`, cut to the
// target, as QPainter's source-over blends it (with its rounding).
void BlendPremultiplied(QImage& target, QPoint at, const QImage& picture);

// The cell's right column and bottom row black.
void DrawBorderPixels(QImage& target);

}  // namespace channel
