#pragma once
// The cursors of a pan/tilt/zoom drag: one for each direction of
// DragDirection (resources 131 to 144 of the recorder), drawn once and kept.
// User-interface thread.

#include <QCursor>

namespace channel {

// The recorder's cursor resource of a drag direction: 0 142, 1 143, 2 144,
// 3 140, 4 139, 5 138, 6 137, 7 141, 11 131, 12 132; 0 for none.
int PtzCursorResource(int direction);
// The cursor of the direction; the arrow cursor for none.
QCursor PtzCursor(int direction);

}  // namespace channel
