#pragma once
// What the main window's indicators and state buttons show: the camera
// indicators (lit while the camera records), the sensor and relay lamps (lit
// while the sensor is active or the relay on), the speak buttons (pressed
// while their output is on), the cameras whose buttons blink while they
// have lost their video, and the network-clients lamp (lit while the network server lists clients).

#include <array>
#include <cstdint>
#include <string>

#include "recorder/ui/panel_layout.h"

namespace recorder {

class CPanelStates {
 public:
  static constexpr int kCameras = 32;
  static constexpr int kSpeakOutputs = 16;
  static constexpr int kSensors = 32;
  static constexpr int kRelays = 16;
  static constexpr int kBlinkPeriodMs = 1000;

  // Each gives true when what shows changed; out-of-range numbers change nothing.
  bool SetCameraLamp(int camera, int state);
  bool SetSpeak(int output, int state);
  bool SetSensorLamp(int sensor, int state);
  bool SetRelayLamp(int relay, int state);
  bool SetBlink(int camera, bool on);
  // The network server's client list; empty: no client.
  bool SetNetClients(std::string clients);
  const std::string& netClients() const { return netClients_; }
  // True while any camera button blinks (the blink timer runs).
  bool Blinking() const { return blinking_ != 0; }
  bool IsBlinking(int camera) const {
    return camera >= 0 && camera < kCameras && (blinking_ & (1u << camera)) != 0;
  }

  // A lamp lit or a state button pressed.
  bool IsOn(const PanelControl& control) const;

 private:
  std::array<bool, kCameras> lamps_{};
  std::array<bool, kSpeakOutputs> speak_{};
  std::array<bool, kSensors> sensors_{};
  std::array<bool, kRelays> relays_{};
  uint32_t blinking_ = 0;
  std::string netClients_;
};

}  // namespace recorder
