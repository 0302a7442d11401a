#pragma once
// Live pictures converted and scaled into screen rows (4 bytes a pixel: B,
// G, R, unused; Qt's RGB32 on a little-endian machine) with libyuv's SIMD
// row functions: the picture is turned into screen pixels at its own size,
// then scaled bilinearly into the destination. Cheaper than libswscale by
// half or more at the sizes of a split screen.

#include <cstdint>
#include <vector>

#include "platform/codecs/picture_convert.h"

namespace codecs {

class ScreenConverter {
 public:
  // `picture` packed in `layout` (Uyvy, Bgr24TopDown or Bgr24BottomUp);
  // gives false for another layout or a non-positive size.
  bool Convert(PixelLayout layout, int width, int height, const uint8_t* picture,
               uint8_t* rows, int stride, int rowsWidth, int rowsHeight);

 private:
  std::vector<uint8_t> unscaled_;  // the picture in screen pixels, at its size
};

}  // namespace codecs
