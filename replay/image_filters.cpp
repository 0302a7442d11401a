/*
 * Changes packed 24-bit pictures in place, except for brightening, which fills a separate output.
 * Blur and sharpening share one 3 x 3 walk and differ in how they combine the nine values. That
 * walk and the zoom both read from a full copy, since pixels already overwritten would otherwise
 * feed into later ones.
 */
#include "replay/image_filters.h"

#include <algorithm>
#include <cmath>

namespace replay {

namespace {

uint8_t Clamp(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

// Runs a 3 x 3 neighbourhood over a copy of the picture; `combine` gets the
// nine values of one channel (row by row) and gives the new value.
template <typename Combine>
void Neighbourhood(PixelPicture& picture, Combine combine) {
  if (picture.empty()) return;
  const PixelPicture source = picture;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      for (int c = 0; c < 3; ++c) {
        int values[9];
        int n = 0;
        for (int dy = -1; dy <= 1; ++dy) {
          // At y = 0 the rows read are 0, 0 and 1, so the border needs no case of its own.
          const int sy = std::clamp(y + dy, 0, picture.height - 1);
          for (int dx = -1; dx <= 1; ++dx) {
            const int sx = std::clamp(x + dx, 0, picture.width - 1);
            values[n++] = source.pixel(sx, sy)[c];
          }
        }
        picture.pixel(x, y)[c] = Clamp(combine(values));
      }
    }
  }
}

}  // namespace

void BoxBlur3(PixelPicture& picture) {
  Neighbourhood(picture, [](const int* v) {
    int sum = 0;
    for (int i = 0; i < 9; ++i) sum += v[i];
    // Adding 4 before the division rounds to the nearest value: a sum of 14 gives 18 / 9 = 2, a
    // sum of 13 gives 1.
    return (sum + 4) / 9;
  });
}

void Sharpen3(PixelPicture& picture) {
  Neighbourhood(picture, [](const int* v) {
    // The loop subtracts the centre once too, so 17 leaves it a weight of 16. All weights then add
    // up to 8, and the shift by 3 keeps a flat area unchanged.
    int sum = 17 * v[4];
    for (int i = 0; i < 9; ++i) sum -= v[i];
    return sum >> 3;
  });
}

void GreyFromBlue(PixelPicture& picture) {
  for (size_t i = 0; i + 2 < picture.bytes.size(); i += 3) picture.bytes[i + 1] = picture.bytes[i + 2] = picture.bytes[i];
}

bool ZoomRect(PixelPicture& picture, const PixelRect& rect) {
  if (picture.empty() || rect.left < 0 || rect.top < 0 || rect.right > picture.width ||
      rect.bottom > picture.height || rect.right <= rect.left || rect.bottom <= rect.top) {
    return false;
  }
  const PixelPicture source = picture;
  const double scaleX = static_cast<double>(rect.right - rect.left) / picture.width;
  const double scaleY = static_cast<double>(rect.bottom - rect.top) / picture.height;
  for (int y = 0; y < picture.height; ++y) {
    // For 50 rows from top 10 stretched to 100, row 0 maps to 9.75 and is held at 10, while row 1
    // maps to 10.25 and blends a quarter of row 11 into row 10.
    const double sy = std::clamp(rect.top + (y + 0.5) * scaleY - 0.5, double(rect.top), double(rect.bottom - 1));
    const int y0 = static_cast<int>(sy);
    const int y1 = std::min(y0 + 1, rect.bottom - 1);
    const double fy = sy - y0;
    for (int x = 0; x < picture.width; ++x) {
      const double sx =
          std::clamp(rect.left + (x + 0.5) * scaleX - 0.5, double(rect.left), double(rect.right - 1));
      const int x0 = static_cast<int>(sx);
      const int x1 = std::min(x0 + 1, rect.right - 1);
      const double fx = sx - x0;
      for (int c = 0; c < 3; ++c) {
        const double top = source.pixel(x0, y0)[c] * (1 - fx) + source.pixel(x1, y0)[c] * fx;
        const double bottom = source.pixel(x0, y1)[c] * (1 - fx) + source.pixel(x1, y1)[c] * fx;
        picture.pixel(x, y)[c] = Clamp(static_cast<int>(std::lround(top * (1 - fy) + bottom * fy)));
      }
    }
  }
  return true;
}

void Brighten(const PixelPicture& unchanged, int percent, PixelPicture& out) {
  out = unchanged;
  for (size_t i = 0; i + 2 < out.bytes.size(); i += 3) {
    // Computed once per pixel from blue: at 10 percent a blue of 55 adds 5 to each byte, at -10
    // percent it takes 5 away.
    const int d = static_cast<int>(unchanged.bytes[i] * percent * 0.01);
    for (size_t c = 0; c < 3; ++c) out.bytes[i + c] = Clamp(unchanged.bytes[i + c] + d);
  }
}

}  // namespace replay
