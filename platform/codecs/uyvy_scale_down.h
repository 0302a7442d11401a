#pragma once
// U Y V Y pictures scaled down bilinearly and turned into screen pixels (B,
// G, R, 0xff) in one pass over each target row, the cells of a split screen:
//  - the two source rows around the target row blended as they are, two
//    bytes a pixel (libyuv's row interpolation);
//  - the blended row split into a luma row and two chroma rows that give
//    each pixel its pair's U and V, as libyuv's conversion does;
//  - each of the three filtered across at the target's columns in blocks
//    of eight pixels, two blocks a step (one in each half of a 256-bit
//    register), each block's pairs picked out of one 16-byte load;
//  - the filtered luma and chroma turned into B, G and R with the
//    coefficients and steps of libyuv's BT.601 conversion.
// Converting every source pixel and then scaling the screen pixels took
// nearly twice as long: four bytes a pixel to blend and filter instead of
// two, and every source pixel converted where the cell has fewer. The
// pixels differ from that way's by rounding (its column filter, libyuv's
// arithmetic, also gave 127/128 of each level, up to 2 darker), and where a
// colour lies outside what the screen shows (it clips after the blend here,
// before it there).

#include <cstdint>

#include "platform/codecs/target_rows.h"

namespace codecs {

// `picture` (`width` by `height`, rows of width * 2 bytes) into the rows
// (`stride` bytes apart) of a smaller picture, `streamed` rows past the
// caches. Gives false and writes nothing where it does not apply: a target
// not smaller both ways or under 8 pixels wide, an odd width, a scale across
// of less than half, a processor without AVX2.
bool ScaleDownUyvyToArgb(const uint8_t* picture, int width, int height, uint8_t* rows,
                         int stride, int rowsWidth, int rowsHeight, StreamedRows streamed = {});

}  // namespace codecs
