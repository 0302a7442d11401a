#pragma once
// A view's picture (a top-down QImage) as packed 24-bit B G R rows and back.

#include <QImage>

#include "replay/image_filters.h"

namespace replay {

PixelPicture ToPixels(const QImage& picture);
QImage FromPixels(const PixelPicture& pixels);

}  // namespace replay
