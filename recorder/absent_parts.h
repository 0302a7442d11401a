#pragma once
// The parts this recorder does not have yet, each named here once with the
// stand-in that answers for it: every caller reaches a missing part through
// its function below, so the part, when it comes, replaces its stand-in here
// and finds its callers by the function's name. A stand-in does nothing and
// answers 0 (not done), so a sender that waits learns that nothing happened.

#include <cstdint>

namespace recorder::absent {

// The sensor poller and the relay controller: sensors reported by the
// network server (remote commands 8 and 9) are not raised, and no sensor
// or relay notice (kinds 1 and 2) is sent.
inline int ReportSensor(int /*sensor*/, bool /*active*/) { return 0; }

// The wall-display popups (WM_POPUP_CAMERA, the event dispatcher's popup
// action): nothing is shown.
inline int ShowPopup(int /*camera*/, int /*x*/, int /*y*/) { return 0; }

// The device-type map of the text link: a device's event code raises no event.
inline int RaiseDeviceEvent(int /*camera*/, uint32_t /*device*/, int /*code*/) { return 0; }

// The PTZ driver and its panel: the network server's PTZ records, the text
// link's presets, the preset notice to the panel (0x7F9) and the release
// of the PTZ port (WM_PTZ_RELEASE) move nothing.
inline int RunPtz(int /*camera*/, int /*ptzClass*/, int /*command*/, int /*action*/,
                  int /*number*/) {
  return 0;
}
inline int GoToPreset(int /*camera*/, int /*preset*/) { return 0; }
inline int ReleasePtzPort() { return 0; }

// The image-adjust panel: the notice that a camera's colour changed (0x7FD)
// refreshes nothing.
inline int RefreshImageAdjust(int /*camera*/) { return 0; }

}  // namespace recorder::absent
