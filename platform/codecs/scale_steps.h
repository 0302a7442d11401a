#pragma once
// Where a bilinear scale down samples the source, and how it blends two
// source rows, as libyuv's scalers do.

#include <libyuv/row.h>

#include <algorithm>
#include <cstdint>

namespace codecs {

// 16.16 fixed-point step and start of a bilinear scale down: the centre of
// each target pixel on the source, less half a pixel.
struct Slope {
  int start, step;
};

inline Slope SlopeDown(int source, int target) {
  const int step = static_cast<int>((static_cast<int64_t>(source) << 16) / target);
  return {(step >> 1) - 32768, step};
}

// The source rows a scale down reads, target row by target row: the upper
// one, and how much of the next is blended in (0 to 255), the position held
// at the last row.
class RowsDown {
 public:
  RowsDown(int sourceHeight, int targetHeight)
      : step_(SlopeDown(sourceHeight, targetHeight).step),
        last_((sourceHeight - 1) << 16),
        y_(std::min(SlopeDown(sourceHeight, targetHeight).start, last_)) {}

  int upper() const { return y_ >> 16; }
  int fraction() const { return (y_ >> 8) & 255; }
  void Next() { y_ = std::min(y_ + step_, last_); }

 private:
  int step_, last_, y_;
};

// libyuv's AVX2 row blend for rows of `bytes`: the whole-register form where
// the row allows it, as libyuv chooses.
inline auto RowBlendFor(int bytes) {
  return bytes % 32 == 0 ? libyuv::InterpolateRow_AVX2 : libyuv::InterpolateRow_Any_AVX2;
}

}  // namespace codecs
