/*
 * Sorts a drag by the whole-number ratio of dy to dx.
 */
#include "recorder/channel/ptz_drag.h"

#include <cstdlib>

namespace channel {

int DragDirection(int dx, int dy, bool rightDrag) {
  if (rightDrag) return dy > 0 ? 12 : 11;
  if (std::abs(dx) <= 5 && std::abs(dy) <= 5) return kNoDirection;
  // Division truncates: (10, 9) gives 0, sideways; (10, 29) gives 2, diagonal; (10, 30) gives 3,
  // vertical.
  const int slope = dx == 0 ? 100 : std::abs(dy / dx);
  if (slope == 0) return dx > 0 ? 2 : 6;
  if (slope <= 2) {
    if (dx > 0) return dy < 0 ? 1 : 3;
    return dy < 0 ? 7 : 5;
  }
  return dy > 0 ? 4 : 0;
}

}  // namespace channel
