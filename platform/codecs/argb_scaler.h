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

namespace codecs {

// The target rows from `from` to before `to` written past the processor's
// caches (non-temporal stores): a window's rows, rewritten at every picture
// and not read again before the next, whose lines would only push others
// out of the caches (and be fetched from memory to be written over). Each
// row's first and last 64-byte lines still go through the caches: they may
// hold a neighbour's pixels, or a border drawn next. Only the scale down of
// our own (AVX2 or AVX-512) streams; ARGBScale writes every row as usual.
struct StreamedRows {
  int from = 0, to = 0;
};

// The target's lines that a scale down writes through the caches, asked
// for before other work on the picture (its conversion), so that they come
// from memory meanwhile: the rows before the streamed ones whole, and the
// first and last line of the first streamed rows (further rows' are asked
// for by the scale itself, a few rows ahead). Nothing without streamed rows.
void PrefetchScaleTarget(uint8_t* target, int targetStride, int targetWidth, int targetHeight,
                         StreamedRows streamed);

// Gives false for sizes ARGBScale refuses.
bool ScaleArgbBilinear(const uint8_t* source, int sourceStride, int sourceWidth, int sourceHeight,
                       uint8_t* target, int targetStride, int targetWidth, int targetHeight,
                       StreamedRows streamed = {});

}  // namespace codecs
