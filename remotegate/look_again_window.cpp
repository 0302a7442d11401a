#include "remotegate/look_again_window.h"

#include <algorithm>

namespace rgate {

void CLookAgainWindow::Observe(long waitedUs) {
  if (waitedUs >= 0 && waitedUs <= us_) return;  // caught, or there at once
  if (waitedUs >= 0 && waitedUs <= kMaxUs) {
    us_ = std::clamp(us_ * 2, kStartUs, kMaxUs);
    return;
  }
  us_ = us_ / 2 < kStartUs ? 0 : us_ / 2;
}

}  // namespace rgate
