#pragma once
// The pixel operations of the image-processing panel on packed 24-bit
// pictures (B G R, rows of width x 3 bytes without padding, top row first).
// Every neighbourhood filter replicates the edge pixels beyond the border.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace replay {

struct PixelPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> bytes;  // width * height * 3

  bool empty() const { return width <= 0 || height <= 0; }
  uint8_t* pixel(int x, int y) { return bytes.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3; }
  const uint8_t* pixel(int x, int y) const { return bytes.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3; }
};

// A rectangle of a picture: left and top included, right and bottom excluded.
struct PixelRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// The 3 x 3 box blur: each channel the rounded mean of its neighbourhood.
void BoxBlur3(PixelPicture& picture);
// The 3 x 3 sharpen kernel -1 -1 -1 / -1 16 -1 / -1 -1 -1, the sum shifted
// right by 3 and clamped to 0..255.
void Sharpen3(PixelPicture& picture);
// Every pixel's three bytes take its blue byte.
void GreyFromBlue(PixelPicture& picture);
// Scales the rectangle to the whole picture with linear interpolation
// (pixel centres mapped onto each other). False, and nothing changed, for a
// rectangle that is empty, reversed or not inside the picture.
bool ZoomRect(PixelPicture& picture, const PixelRect& rect);
// The unchanged picture brightened by `percent` (negative: darker) into
// `out`: each pixel gains trunc(blue x percent / 100) on every byte,
// clamped to 0..255.
void Brighten(const PixelPicture& unchanged, int percent, PixelPicture& out);

}  // namespace replay
