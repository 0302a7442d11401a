#pragma once
// A default position file for a system without one: every split laid out as
// the display surface lays it (even grids, big cells for splits 6 and 10)
// over each of the three screen sizes.

#include <filesystem>

#include "recorder/channel/screen_layout.h"

namespace channel {

// Writes the file whole (small, large and full screen rectangles; cells are
// relative to the screen's corner). False when it cannot be written.
bool WriteDefaultPositionFile(const std::filesystem::path& file, const Rect& small,
                              const Rect& large, const Rect& full);

}  // namespace channel
