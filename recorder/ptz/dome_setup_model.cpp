/*
 * Keeps the dome panel's set-up mode and working mode and turns button presses into PTZ
 * operations. Programming works on copies of the stored flags: ToggleSetup fills them, PressPreset
 * changes them and LeaveSetup asks whether they replace the stored ones. Outside set-up, scan and
 * tour go through the control panel's toggles instead.
 */
#include "recorder/ptz/dome_setup_model.h"

#include <utility>

namespace recorder {

namespace {

// HW_ExtraDomeSetting after a kept set-up, and the closing call.
constexpr int kDomeTour = 0;
constexpr int kDomeScan = 1;
constexpr int kDomePresets = 2;
constexpr int kDomeClose = 3;
constexpr int kPauseMs = 100;
constexpr int kScanSpeed = 3;

}  // namespace

CDomeSetupModel::CDomeSetupModel(IPtzOperations& ops, CPtzPanelModel& panel, Prompts prompts)
    : ops_(ops), panel_(panel), prompts_(std::move(prompts)) {}

void CDomeSetupModel::Load() {
  setup_ = kNoSetup;
  work_ = kNoWork;
  // Cleared first, so if the call below fills nothing in, no preset is shown as stored.
  presets_.fill(0);
  tourStops_.fill(0);
  ops_.GetPresetInfo(presets_.data(), tourStops_.data(), kPresets);
  newPresets_ = presets_;
  newTourStops_ = tourStops_;
}

bool CDomeSetupModel::PresetMarked(int n) const {
  if (!Valid(n)) return false;
  const size_t i = static_cast<size_t>(n);
  if (setup_ == kPtzSetup && work_ == kTourMode) return newTourStops_[i] != 0;
  if (setup_ == kPtzSetup && work_ == kPresetMode) return newPresets_[i] != 0;
  return presets_[i] != 0;
}

bool CDomeSetupModel::PresetEnabled(int n) const {
  if (!Valid(n)) return false;
  // In set-up, empty presets must be pressable too, or a new one could never be stored.
  if (setup_ == kPtzSetup) return work_ == kPresetMode || work_ == kTourMode;
  return setup_ == kNoSetup && work_ == kPresetMode && presets_[static_cast<size_t>(n)] != 0;
}

void CDomeSetupModel::ToggleSetup(SetupMode mode) {
  const SetupMode was = setup_;
  if (was == kPtzSetup) LeaveSetup();
  if (was == kCameraMenu) setup_ = kNoSetup;  // the working modes come back
  if (was == mode || mode == kNoSetup) return;
  // Must run before setup_ changes: LeaveWork uses setup_ to decide between switching off the
  // panel's toggles and ending a set-up scan. After LeaveSetup it finds no working mode and does
  // nothing.
  LeaveWork();
  setup_ = mode;
  newPresets_ = presets_;
  newTourStops_ = tourStops_;
  if (mode == kCameraMenu) ops_.ExtraFunction(TILTPACK_CAMERA_MENU, 0);
}

void CDomeSetupModel::LeaveSetup() {
  int kept = -1;
  switch (work_) {
    case kAutoScan:
      if (prompts_.ask(kTextKeepScan)) {
        int left = 0, right = 0;
        // The limits are read while scan mode is still on, then written back once it is off.
        ops_.ScanGetLeftRight(&left, &right);
        ops_.ScanMode(0);
        ops_.ScanSetLeftRight(0, left, right, kScanSpeed);
        kept = kDomeScan;
      } else {
        ops_.ScanMode(0);
      }
      break;
    case kPresetMode:
      if (prompts_.ask(kTextKeepPresets)) {
        // PressPreset has already sent the store and clear calls; only the flags are taken over
        // here.
        presets_ = newPresets_;
        kept = kDomePresets;
      }
      break;
    case kTourMode:
      if (prompts_.ask(kTextKeepTour)) {
        tourStops_ = newTourStops_;
        ops_.TourDataWrite(tourStops_.data(), kPresets);
        kept = kDomeTour;
      }
      break;
    case kNoWork:
      break;
  }
  // kDomeTour is 0, so -1 is what marks that nothing was kept.
  if (kept >= 0) {
    ops_.ExtraDome(kept);
    prompts_.wait(kPauseMs);
    ops_.ExtraDome(kDomeClose);
  }
  setup_ = kNoSetup;
  work_ = kNoWork;
}

void CDomeSetupModel::ToggleWork(WorkMode mode) {
  if (!WorkEnabled() || mode == kNoWork) return;
  // LeaveWork clears work_, so the old mode is saved first; pressing the active mode's button just
  // ends it.
  const WorkMode was = work_;
  LeaveWork();
  if (was == mode) return;
  work_ = mode;
  if (setup_ == kPtzSetup) {
    if (mode == kAutoScan) {
      ops_.ScanMode(1);
      prompts_.inform(kTextScanSetup);
    } else if (mode == kTourMode) {
      newTourStops_ = tourStops_;
      prompts_.inform(kTextTourSetup);
    } else {
      // Changing the working mode inside set-up does not ask; the copy starts again from the
      // stored flags.
      newPresets_ = presets_;
    }
    return;
  }
  // Click toggles, so a scan that already runs would be switched off without this test.
  if (mode == kAutoScan && !panel_.autoScan()) panel_.Click(kPtzAuto);
  if (mode == kTourMode && !panel_.tour()) panel_.Click(kPtzTour);
}

void CDomeSetupModel::LeaveWork() {
  const WorkMode was = work_;
  work_ = kNoWork;
  if (setup_ == kPtzSetup) {
    if (was == kAutoScan) ops_.ScanMode(0);
    return;
  }
  if (was == kAutoScan && panel_.autoScan()) panel_.Click(kPtzAuto);
  if (was == kTourMode && panel_.tour()) panel_.Click(kPtzTour);
}

void CDomeSetupModel::PressPreset(int n) {
  if (!PresetEnabled(n)) return;
  const size_t i = static_cast<size_t>(n);
  if (setup_ == kNoSetup) {
    const int camera = panel_.camera();
    // Preset mode ends with the call, so each press of a preset needs the mode to be chosen again.
    LeaveWork();
    panel_.GoToPreset(n, camera);
    return;
  }
  if (work_ == kTourMode) {
    newTourStops_[i] = newTourStops_[i] != 0 ? 0 : 1;
    return;
  }
  newPresets_[i] = newPresets_[i] != 0 ? 0 : 1;
  // The flag was flipped just above, so its new value picks the call: 0 to 1 stores, 1 to 0
  // clears.
  ops_.ExtraFunction(newPresets_[i] != 0 ? TILTPACK_STORE_PRESET : TILTPACK_CLEAR_PRESET, n);
  prompts_.wait(kPauseMs);
  ops_.ExtraFunction(TILTPACK_END_PROGRAM, 0);
}

}  // namespace recorder
