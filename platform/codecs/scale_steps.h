#pragma once
// Where a bilinear scale down samples the source, as libyuv's scalers do.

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

}  // namespace codecs
