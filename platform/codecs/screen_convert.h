#pragma once
// Live pictures converted and scaled into screen rows (4 bytes a pixel: B,
// G, R, unused; Qt's RGB32 on a little-endian machine). A U Y V Y picture
// scaled down, a cell of a split screen, is scaled and converted row by row
// in one pass (ScaleDownUyvyToArgb); any other is turned into screen pixels
// at its own size with libyuv's SIMD row functions, then scaled bilinearly
// into the destination (ScaleArgbBilinear). Cheaper than libswscale by half
// or more at the sizes of a split screen.

#include <cstdint>

#include "platform/codecs/argb_scaler.h"
#include "platform/codecs/picture_convert.h"

namespace codecs {

// `picture` packed in `layout` (Uyvy, Bgr24TopDown or Bgr24BottomUp) into
// the screen rows; gives false for another layout or a non-positive size.
// A picture converted at its own size goes through one scratch picture for
// each thread, which stays in the processor's cache from one picture to the
// next (one for each channel would be cold at every picture). `streamed`
// rows of a scaled picture may go past the caches (target_rows.h).
bool ConvertForScreen(PixelLayout layout, int width, int height, const uint8_t* picture,
                      uint8_t* rows, int stride, int rowsWidth, int rowsHeight,
                      StreamedRows streamed = {});

}  // namespace codecs
