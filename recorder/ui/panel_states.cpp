/*
 * Holds the on/off states behind the main window's lamps and state buttons. The setters store a
 * state and report whether the display changed, so a caller can skip needless redrawing; IsOn
 * reads the state back for a control of the layout.
 */
#include "recorder/ui/panel_states.h"

#include <cstddef>
#include <utility>

namespace recorder {
namespace {

template <std::size_t N>
bool Set(std::array<bool, N>& states, int index, bool on) {
  // The range tests must come first, since they guard the array access at the end.
  if (index < 0 || index >= static_cast<int>(N) || states[index] == on) return false;
  states[index] = on;
  return true;
}

}  // namespace

// Camera and sensor lamps need a state above 0, so -1 is off; speak buttons and relay lamps count
// any nonzero state as on.
bool CPanelStates::SetCameraLamp(int camera, int state) { return Set(lamps_, camera, state > 0); }

bool CPanelStates::SetSpeak(int output, int state) { return Set(speak_, output, state != 0); }

bool CPanelStates::SetSensorLamp(int sensor, int state) { return Set(sensors_, sensor, state > 0); }

bool CPanelStates::SetRelayLamp(int relay, int state) { return Set(relays_, relay, state != 0); }

bool CPanelStates::SetBlink(int camera, bool on) {
  if (camera < 0 || camera >= kCameras) return false;
  const uint32_t before = blinking_;
  if (on)
    blinking_ |= 1u << camera;
  else
    blinking_ &= ~(1u << camera);
  return blinking_ != before;
}

bool CPanelStates::SetNetClients(std::string clients) {
  // Only the step between empty and not empty shows on the lamp: a second client joining is stored
  // but gives false.
  const bool changed = clients.empty() != netClients_.empty();
  netClients_ = std::move(clients);
  return changed;
}

bool CPanelStates::IsOn(const PanelControl& control) const {
  switch (control.role) {
    case PanelRole::kCameraLamp:
      return control.index >= 0 && control.index < kCameras && lamps_[control.index];
    case PanelRole::kSpeakButton:
      return control.index >= 0 && control.index < kSpeakOutputs && speak_[control.index];
    case PanelRole::kSensorLamp:
      return control.index >= 0 && control.index < kSensors && sensors_[control.index];
    case PanelRole::kRelayLamp:
      return control.index >= 0 && control.index < kRelays && relays_[control.index];
    case PanelRole::kNetClientsLamp:
      return !netClients_.empty();
    default:
      return false;
  }
}

}  // namespace recorder
