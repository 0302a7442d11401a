#pragma once
// Drawing into a packed picture of any of the simulator's layouts: filled
// rectangles, a 5 x 7 bitmap font, and copies between pictures of the same
// layout. Everything is clipped to the picture.

#include <cstdint>
#include <string_view>

#include "platform/codecs/picture_convert.h"

namespace m4sim {

struct Rgb {
  uint8_t r, g, b;
};

class Canvas {
 public:
  // layout: Yuv420p, Uyvy or Bgr24BottomUp; data holds PictureBytes bytes.
  Canvas(codecs::PixelLayout layout, int width, int height, uint8_t* data);

  void Fill(int x, int y, int w, int h, Rgb colour);
  // Text in the 5 x 7 font, each font pixel scale x scale; characters the
  // font lacks are left blank.
  void Text(int x, int y, int scale, std::string_view text, Rgb colour);
  static int TextWidth(int scale, std::string_view text) {
    return static_cast<int>(text.size()) * 6 * scale;
  }
  // Copies the whole of source (same layout) with its top-left corner at x, y.
  void Paste(const Canvas& source, int x, int y);

  int width() const { return width_; }
  int height() const { return height_; }

 private:
  codecs::PixelLayout layout_;
  int width_;
  int height_;
  uint8_t* data_;
};

}  // namespace m4sim
