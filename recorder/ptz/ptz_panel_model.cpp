/*
 * Turns the panel's button numbers into calls on the PTZ operations and keeps what the panel
 * shows. Selecting a camera with open set clears the layout and toggles, asks whether the camera
 * has PTZ, opens its port and only then lets LayOut query the protocol. Held buttons send one move
 * on press and a stop on release, while clicks flip stored toggles or change the speed level.
 * DomeSpeeds is separate: it changes its two speeds on ticks and sends them on release.
 */
#include "recorder/ptz/ptz_panel_model.h"

#include <algorithm>

#include "platform/ptz/ptz_codes.h"

namespace recorder {

std::optional<int> HeldButtonCode(int control) {
  // Relies on the direction codes running 0 to 7 in button order: 1067 - 1064 = 3, down-right.
  if (control >= kPtzNorth && control <= kPtzNorthWest) return control - kPtzNorth;
  switch (control) {
    case kPtzZoomIn: return ptz::kZoomIn;
    case kPtzZoomOut: return ptz::kZoomOut;
    case kPtzFocusPlus: return ptz::kFocusFar;
    case kPtzFocusMinus: return ptz::kFocusNear;
    default: return std::nullopt;
  }
}

int AuxButtonNumber(int control) {
  if (control >= kPtzAux1 && control < kPtzAux1 + 3) return control - kPtzAux1 + 1;
  if (control == kPtzAux4) return 4;
  if (control == kPtzAux5) return 5;
  return 0;
}

CPtzPanelModel::CPtzPanelModel(IPtzOperations& ops, int cameraCount)
    : ops_(ops), cameraCount_(std::max(cameraCount, 1)) {}

const CPtzPanelModel::Layout& CPtzPanelModel::SelectCamera(int camera, bool open) {
  if (camera < 0 || camera >= cameraCount_) return layout_;
  const bool changed = camera != camera_;
  camera_ = camera;
  // Skips the work only for the camera already open. A failed port leaves openCamera_ at -1, so
  // selecting the same camera again retries it.
  if (!open || (!changed && camera == openCamera_)) return layout_;
  layout_ = {};
  autoScan_ = tour_ = false;
  aux_.fill(false);
  outputs_ = inputs_ = 0;
  layout_.enabled = ops_.IsAvailable(camera);
  if (!layout_.enabled) {
    layout_.message = kTextNoPtz;
    return layout_;
  }
  layout_.opened = ops_.SelectCamera(camera);
  if (layout_.opened <= 0) {
    openCamera_ = -1;
    layout_.message = kTextPortFailed;
    return layout_;
  }
  openCamera_ = camera;
  layout_.protocol = ops_.ProtocolName();
  LayOut();
  return layout_;
}

void CPtzPanelModel::LayOut() {
  if (layout_.opened == 2) {
    layout_.dome = true;
    return;
  }
  layout_.preset = ops_.UsesPreset() != 0;
  layout_.tour = ops_.UsesTour() != 0;
  layout_.aux4 = ops_.OptCommand(0) != 0;
  layout_.aux5 = ops_.OptCommand(1) != 0;
  speedMax_ = std::max(ops_.SpeedLevels(), 0);
  layout_.speed = speedMax_ > 0;
  // std::clamp needs its lower bound no higher than its upper, which the speed check guarantees; a
  // default of 0 with 8 levels gives 1.
  if (layout_.speed) speedLevel_ = std::clamp(ops_.DefaultSpeed(), 1, speedMax_);
  layout_.outputs = std::clamp(ops_.OutputCount(camera_), 0, 2);
  layout_.inputs = std::clamp(ops_.InputCount(camera_), 0, 2);
}

void CPtzPanelModel::Press(int control) {
  // Tests that a code exists, not its value, because up is code 0.
  if (const auto code = HeldButtonCode(control); code && layout_.enabled)
    ops_.Move(*code, 1, speedLevel_, camera_);
}

void CPtzPanelModel::Release(int control) {
  if (const auto code = HeldButtonCode(control); code && layout_.enabled)
    ops_.Move(*code, 0, speedLevel_, camera_);
}

void CPtzPanelModel::Click(int control) {
  if (const int n = AuxButtonNumber(control); n != 0) {
    bool& on = aux_[static_cast<size_t>(n - 1)];
    on = !on;
    ops_.Aux(n, on, camera_);
    return;
  }
  switch (control) {
    case kPtzCamPrev: PreviousCamera(); return;
    case kPtzCamNext: NextCamera(); return;
    case kPtzSpeedUp: SpeedUp(); return;
    case kPtzSpeedDown: SpeedDown(); return;
    case kPtzAuto:
      autoScan_ = !autoScan_;
      ops_.AutoScan(autoScan_, camera_);
      return;
    case kPtzTour:
      tour_ = !tour_;
      ops_.Tour(tour_, camera_);
      return;
    case kPtzOut1:
    case kPtzOut2:
      // Each button flips its own bit and the whole mask is sent: OUT1, OUT2, OUT1 gives 1, 3, 2.
      outputs_ ^= control == kPtzOut1 ? 1 : 2;
      if (layout_.outputs > 0) ops_.SendOutputs(outputs_, camera_);
      return;
    default: return;
  }
}

void CPtzPanelModel::SpeedUp() {
  if (speedMax_ > 0) speedLevel_ = std::min(speedLevel_ + 1, speedMax_);
}

void CPtzPanelModel::SpeedDown() { speedLevel_ = std::max(speedLevel_ - 1, 1); }

int CPtzPanelModel::GoToPreset(int preset, int camera) {
  SelectCamera(camera, true);
  return ops_.GotoPreset(preset, camera);
}

int CPtzPanelModel::SavePreset(int preset, int camera, bool confirmed) {
  // A refusal returns before the selection, so the open port stays as it was.
  if (!confirmed) return 0;
  SelectCamera(camera, true);
  return ops_.SetPreset(preset, camera);
}

void CPtzPanelModel::Close() {
  ops_.Release();
  // Forgetting the open camera makes the next selection of the same camera open its port again.
  openCamera_ = -1;
}

void CPtzPanelModel::ShowIoState(int kind, int bits) {
  (kind == 1 ? outputs_ : inputs_) = bits & 3;
}

void DomeSpeeds::Tick() {
  switch (held_) {
    case kPanTiltDown: panTilt_ = std::max(panTilt_ - 1, 1); break;
    case kPanTiltUp: panTilt_ = std::min(panTilt_ + 1, kMax); break;
    case kLensDown: lens_ = std::max(lens_ - 1, 1); break;
    case kLensUp: lens_ = std::min(lens_ + 1, kMax); break;
    case kNone: break;
  }
}

void DomeSpeeds::Release(IPtzOperations& ops) {
  if (held_ == kNone) return;
  // Cleared before sending, so a second release sends nothing. Shown speeds 16 and 3 go out as 15
  // and 2.
  held_ = kNone;
  ops.SpeedControl(panTilt_ - 1, lens_ - 1);
}

}  // namespace recorder
