#pragma once
// The cursor resources of the playback program's panels: 132 the region
// selection of the image panel, 136 a button that acts, 137 a button that
// is refused in the present state.

#include <QCursor>

namespace replay {

inline constexpr int kCursorRegion = 132;
inline constexpr int kCursorButton = 136;
inline constexpr int kCursorRefused = 137;

// The cursor of a resource; the arrow for any other number.
QCursor ReplayCursor(int resource);

}  // namespace replay
