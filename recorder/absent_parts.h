#pragma once
// The parts this recorder does not have yet, each named here once with the
// stand-in that answers for it: every caller reaches a missing part through
// its function below, so the part, when it comes, replaces its stand-in here
// and finds its callers by the function's name. A stand-in does nothing and
// answers 0 (not done), so a sender that waits learns that nothing happened.

#include <cstdint>

namespace recorder::absent {

// The image-adjust panel: the notice that a camera's colour changed (0x7FD)
// refreshes nothing.
inline int RefreshImageAdjust(int /*camera*/) { return 0; }

}  // namespace recorder::absent
