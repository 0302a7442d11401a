#pragma once
// The parts this recorder does not have yet, each named here once with the
// stand-in that answers for it: every caller reaches a missing part through
// its function below, so the part, when it comes, replaces its stand-in here
// and finds its callers by the function's name. A stand-in does nothing and
// answers 0 (not done), so a sender that waits learns that nothing happened.

#include <cstdint>

namespace recorder::absent {

// The PTZ driver and its panel: the network server's PTZ records, the text
// link's presets, the preset notice to the panel (0x7F9) and the release
// of the PTZ port (WM_PTZ_RELEASE) move nothing.
inline int RunPtz(int /*camera*/, int /*ptzClass*/, int /*command*/, int /*action*/,
                  int /*number*/) {
  return 0;
}
inline int GoToPreset(int /*camera*/, int /*preset*/) { return 0; }
inline int ReleasePtzPort() { return 0; }

// The PTZ panel of the Open button: shown (or, show false, closed) for the
// camera; 0 while the panel does not exist, and the main window says so.
inline int ShowPtzPanel(int /*camera*/, bool /*show*/) { return 0; }

}  // namespace recorder::absent
