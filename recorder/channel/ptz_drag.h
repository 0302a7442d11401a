#pragma once
// Pan, tilt and zoom from a mouse drag over a camera's cell.

namespace channel {

// Directions: 0 up, 1 up-right, 2 right, 3 down-right, 4 down, 5 down-left,
// 6 left, 7 up-left; 11 zoom in, 12 zoom out; -1 none.
inline constexpr int kNoDirection = -1;

// The direction of a drag by (dx, dy) from its start. A left drag inside the
// 5-pixel dead zone gives none; a right drag zooms, by the sign of dy only.
int DragDirection(int dx, int dy, bool rightDrag);

}  // namespace channel
