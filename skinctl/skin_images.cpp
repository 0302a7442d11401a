/*
 * Turns a mask's brightness into an image's alpha channel, so that a single draw call gives the
 * masked picture.
 */
#include "skinctl/skin_images.h"

namespace skinctl {

QImage Masked(const QImage& image, const QImage& mask, QSize size) {
  QImage picture = image.scaled(size).convertToFormat(QImage::Format_ARGB32);
  const QImage shape = mask.scaled(size).convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
    const auto* maskLine = reinterpret_cast<const QRgb*>(shape.constScanLine(y));
    // White (255) gives alpha 0, black 255 and grey 100 gives 155; the image's own alpha is
    // replaced.
    for (int x = 0; x < picture.width(); ++x)
      line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), 255 - qGray(maskLine[x]));
  }
  return picture;
}

}  // namespace skinctl
