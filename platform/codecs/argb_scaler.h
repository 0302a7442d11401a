#pragma once
// Bilinear scaling of 4-byte pixels, the same pixels as libyuv's ARGBScale
// with kFilterBilinear. Scaling down in both directions (the cells of a split
// screen) runs a column filter of its own that takes sixteen pixels a step
// with AVX-512 (the 32 source pixels of a block loaded whole from both
// source rows and blended with libyuv's row arithmetic, each pair then
// picked out of them), or eight with AVX2 after libyuv's own row
// interpolation, reading its source columns and weights from a table kept
// for each of the last few scales; libyuv's column filter takes two
// pixels a step and computes every position anew, and was the largest part
// of drawing a split screen. Every other case, or a processor without AVX2,
// goes to ARGBScale.

#include <cstdint>

#include "platform/codecs/target_rows.h"

namespace codecs {

// Gives false for sizes ARGBScale refuses.
bool ScaleArgbBilinear(const uint8_t* source, int sourceStride, int sourceWidth, int sourceHeight,
                       uint8_t* target, int targetStride, int targetWidth, int targetHeight,
                       StreamedRows streamed = {});

}  // namespace codecs
