/*
 * Converts between QImage and a packed picture with three bytes per pixel and no gaps between
 * rows; an empty input gives an empty result.
 */
#include "replay/ui/picture_pixels.h"

#include <cstring>

namespace replay {

PixelPicture ToPixels(const QImage& picture) {
  PixelPicture pixels;
  if (picture.isNull()) return pixels;
  const QImage bgr = picture.convertToFormat(QImage::Format_BGR888);
  pixels.width = bgr.width(), pixels.height = bgr.height();
  const size_t row = static_cast<size_t>(pixels.width) * 3;
  pixels.bytes.resize(row * static_cast<size_t>(pixels.height));
  // Copied row by row because QImage pads its rows to four bytes: a picture 5 pixels wide has 15
  // bytes per row here but 16 there.
  for (int y = 0; y < pixels.height; ++y) std::memcpy(pixels.bytes.data() + row * static_cast<size_t>(y), bgr.constScanLine(y), row);
  return pixels;
}

QImage FromPixels(const PixelPicture& pixels) {
  if (pixels.empty()) return {};
  QImage image(pixels.width, pixels.height, QImage::Format_BGR888);
  const size_t row = static_cast<size_t>(pixels.width) * 3;
  for (int y = 0; y < pixels.height; ++y) std::memcpy(image.scanLine(y), pixels.bytes.data() + row * static_cast<size_t>(y), row);
  return image;
}

}  // namespace replay
