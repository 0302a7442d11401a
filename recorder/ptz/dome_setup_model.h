#pragma once
// CDomeSetupModel: what the dome set-up panel does for a camera on the older
// protocol library, without its window: the two speeds, the 20 preset
// buttons over the stored presets and tour stops (HW_GetPresetInfo), the
// set-up modes (PTZ set-up, the camera's own menu) and the working modes
// (auto-scan, presets, tour) with the HW_ sequences each sends through the
// core's PTZ operations. Outside set-up, auto-scan and tour switch the
// control panel's own toggles, and a preset button goes to its preset.
// Preset button n (0-19) is preset value n, as the pad's number n + 1.
//
// User-interface thread.

#include <array>
#include <functional>

#include "platform/ptz/tiltpack_abi.h"
#include "recorder/ptz/ptz_operations.h"
#include "recorder/ptz/ptz_panel_model.h"

namespace recorder {

class CDomeSetupModel {
 public:
  static constexpr int kPresets = TILTPACK_PRESETS;
  // Skin texts: the three questions when PTZ set-up is left, and the
  // information of auto-scan and tour set-up.
  static constexpr int kTextKeepScan = 56;
  static constexpr int kTextKeepPresets = 57;
  static constexpr int kTextKeepTour = 58;
  static constexpr int kTextScanSetup = 59;
  static constexpr int kTextTourSetup = 61;

  enum SetupMode { kNoSetup = 0, kPtzSetup = 1, kCameraMenu = 2 };
  enum WorkMode { kNoWork = 0, kAutoScan = 1, kPresetMode = 2, kTourMode = 3 };

  struct Prompts {
    std::function<bool(int text)> ask;    // Yes/No: false for No
    std::function<void(int text)> inform;
    std::function<void(int ms)> wait;     // the pauses between two calls
  };

  CDomeSetupModel(IPtzOperations& ops, CPtzPanelModel& panel, Prompts prompts);

  // The panel is shown: the stored flags are read again; no mode is on.
  void Load();
  void ToggleSetup(SetupMode mode);
  void ToggleWork(WorkMode mode);
  // Preset button n (0-19).
  void PressPreset(int n);
  // Any working mode ends without asking (a preset called from elsewhere).
  void LeaveWork();

  DomeSpeeds& speeds() { return speeds_; }
  SetupMode setup() const { return setup_; }
  WorkMode work() const { return work_; }
  // What button n shows (marked) and whether it can be pressed.
  bool PresetMarked(int n) const;
  bool PresetEnabled(int n) const;
  // The working-mode buttons are off while the camera's menu is up.
  bool WorkEnabled() const { return setup_ != kCameraMenu; }

 private:
  using Flags = std::array<int, kPresets>;
  void LeaveSetup();
  // A working mode of the PTZ set-up ends (its own undoing, not the keeping).
  void EndWork();
  static bool Valid(int n) { return n >= 0 && n < kPresets; }

  IPtzOperations& ops_;
  CPtzPanelModel& panel_;
  Prompts prompts_;
  DomeSpeeds speeds_;
  Flags presets_{}, tourStops_{};      // as stored
  Flags newPresets_{}, newTourStops_{};  // while programming
  SetupMode setup_ = kNoSetup;
  WorkMode work_ = kNoWork;
};

}  // namespace recorder
