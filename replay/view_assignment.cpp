/*
 * Edits the camera table by swapping, so a table without repeats stays that way, and finds the
 * first repeat among the shown views.
 */
#include "replay/view_assignment.h"

#include <array>

namespace replay {

void AssignCamera(CameraOrder& table, int view, int camera) {
  if (view < 0 || view >= 32 || camera < 0 || camera >= 32) return;
  // Read before the loop, which needs it. With {0,1,2}, giving view 0 camera 2 passes through
  // {0,1,0} and ends as {2,1,0}.
  const int old = table[static_cast<size_t>(view)];
  for (int& entry : table) {
    if (entry == camera) entry = old;
  }
  table[static_cast<size_t>(view)] = camera;
}

std::optional<int> RepeatedCamera(const CameraOrder& table, int views) {
  std::array<bool, 32> seen{};
  for (int i = 0; i < views && i < 32; ++i) {
    const int camera = table[static_cast<size_t>(i)];
    // Entries outside 0..31 are skipped and never count as repeats.
    if (camera < 0 || camera >= 32) continue;
    if (seen[static_cast<size_t>(camera)]) return camera;
    seen[static_cast<size_t>(camera)] = true;
  }
  return std::nullopt;
}

}  // namespace replay
