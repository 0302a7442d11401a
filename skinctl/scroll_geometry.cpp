#include "skinctl/scroll_geometry.h"

#include <cmath>

namespace skinctl {

namespace {

constexpr int kFixedLength = 3 * kArrowLength;  // two arrows and the thumb

}  // namespace

int ClampThumb(int length, int thumb) {
  if (thumb + kArrowLength > length - kArrowLength) thumb = length - 2 * kArrowLength;
  if (thumb < kArrowLength) thumb = kArrowLength;
  return thumb;
}

int ThumbPosition(int length, int limit, int pos) {
  if (limit <= 0 || length <= kFixedLength) return kArrowLength;
  double thumb =
      std::trunc(static_cast<double>(length - kFixedLength) / limit * pos + 0.5) + kArrowLength;
  thumb = std::fmin(std::fmax(thumb, 0.0), static_cast<double>(length));  // in range of an int
  return ClampThumb(length, static_cast<int>(thumb));
}

int ScrollTargetOfThumb(int length, int limit, int thumb) {
  if (length <= kFixedLength || limit <= 0) return 0;
  thumb = ClampThumb(length, thumb);
  // In whole numbers: limit / room * offset in floating point falls one short
  // of the limit for some sizes (1 / 49 * 49 < 1), so the end was never reached.
  return static_cast<int>(static_cast<long long>(limit) * (thumb - kArrowLength) /
                          (length - kFixedLength));
}

}  // namespace skinctl
