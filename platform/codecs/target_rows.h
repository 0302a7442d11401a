#pragma once
// Where a scale down into a window writes its rows: through the caches, or
// past them (non-temporal stores) for rows nobody reads before they are
// written again.

#include <cstddef>
#include <cstdint>

namespace codecs {

// The target rows from `from` to before `to` written past the processor's
// caches (non-temporal stores): a window's rows, rewritten at every picture
// and not read again before the next, whose lines would only push others
// out of the caches (and be fetched from memory to be written over). Each
// row's first and last 64-byte lines still go through the caches: they may
// hold a neighbour's pixels, or a border drawn next. Only the scale downs of
// our own stream; libyuv's scalers write every row as usual.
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

// Row by row, where a scale down writes: the row itself, or for a streamed
// row a row of its own in the first-level cache, streamed out once filled.
// Lines are asked for ahead of the rows that go through the caches. Needs
// AVX2.
class TargetRows {
 public:
  TargetRows(uint8_t* target, int stride, int width, int height, StreamedRows streamed);
  // The streamed lines reach memory before anyone else reads the rows.
  ~TargetRows();
  TargetRows(const TargetRows&) = delete;
  TargetRows& operator=(const TargetRows&) = delete;

  // Where row j is to be written (width pixels of 4 bytes).
  uint8_t* Begin(int j);
  // Row j written where Begin said.
  void End(int j);

 private:
  bool IsStreamed(int j) const { return j >= streamed_.from && j < streamed_.to; }
  uint8_t* Row(int j) const { return target_ + static_cast<ptrdiff_t>(j) * stride_; }

  uint8_t* target_;
  int stride_, width_, height_;
  StreamedRows streamed_;
  size_t bytes_;
  uint8_t* own_;
};

}  // namespace codecs
