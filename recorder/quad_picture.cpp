#include "recorder/quad_picture.h"

#include <cstring>

namespace recorder {

int PreviewPixelBytes(int pixelFormat) { return pixelFormat == kPreviewUyvy ? 2 : 3; }

bool CutQuarter(const uint8_t* picture, uint32_t length, int width, int height, int pixelFormat,
                int quarter, std::vector<uint8_t>* out) {
  if (picture == nullptr || width < 2 || height < 2 || quarter < 0 || quarter > 3) return false;
  const int pixel = PreviewPixelBytes(pixelFormat);
  const int halfW = width / 2, halfH = height / 2;
  if (pixelFormat == kPreviewUyvy && halfW % 2 != 0) return false;
  const size_t stride = static_cast<size_t>(width) * pixel;
  if (length < stride * height) return false;
  const size_t rowBytes = static_cast<size_t>(halfW) * pixel;
  out->resize(rowBytes * halfH);
  const int column = quarter % 2, band = quarter / 2;  // band 0 is the top half on screen
  // Bottom-up pictures keep the top half of the screen in the second half of
  // their rows.
  const bool bottomUp = pixelFormat != kPreviewUyvy;
  const int firstRow = (bottomUp ? 1 - band : band) * halfH + (bottomUp ? height % 2 : 0);
  for (int row = 0; row < halfH; ++row) {
    std::memcpy(out->data() + rowBytes * row,
                picture + stride * (firstRow + row) + rowBytes * column, rowBytes);
  }
  return true;
}

}  // namespace recorder
