#pragma once
// The camera-to-view table of the view-assignment dialog apart from its
// window: giving a camera to a view swaps it with the view that showed it,
// and a table whose shown views repeat a camera is refused.

#include <optional>

#include "replay/display_layout.h"

namespace replay {

// View `view` gets `camera`; the view that showed `camera` gets the view's
// old camera. Views or cameras outside 0..31 change nothing.
void AssignCamera(CameraOrder& table, int view, int camera);

// The first camera that two of the first `views` entries share; nullopt
// when every shown view has a camera of its own.
std::optional<int> RepeatedCamera(const CameraOrder& table, int views);

}  // namespace replay
