/*
 * Sends PTZ operations along one of three paths: to the driver, to a network camera as its own
 * command, or as protocol bytes that the driver builds and the camera passes to its serial port.
 * ThroughNetwork and OwnPtz choose the path from the camera's type and the library's current
 * answer. Create has to run before the driver is of use, and Destroy ends that. SelectCamera also
 * records the camera for which the protocol, preset, tour and speed queries answer.
 */
#include "recorder/core_ptz.h"

#include <string>
#include <utility>

#include "common/config/config_file.h"
#include "common/config/user_account.h"
#include "platform/ptz/ptz_codes.h"
#include "platform/win/systime.h"

namespace recorder {

CCorePtz::CCorePtz(std::filesystem::path libraryFolder, dvr::config::CConfigStore& config,
                   CCoreNetLens& netLens, std::function<int()> selectedCamera)
    : libraryFolder_(std::move(libraryFolder)),
      config_(config),
      netLens_(netLens),
      selectedCamera_(std::move(selectedCamera)) {}

CCorePtz::~CCorePtz() = default;

// Builds the driver and reads each camera's serial port. A missing Cel_PTZPort becomes -1, which
// SendThroughCamera takes as nothing to send to.
void CCorePtz::Create(void* owner) {
  driver_ = std::make_unique<CPtzDriver>(owner, config_.GetPtzRecords(), dvr::config::kMaxCameras,
                                         libraryFolder_);
  const dvr::config::ConfigFile file(config_.FilePath());
  for (int i = 0; i < dvr::config::kMaxCameras; ++i)
    serialPorts_[static_cast<size_t>(i)] =
        file.Int("CAMERA" + std::to_string(i + 1), "Cel_PTZPort", -1);
}

// The range is checked before the record is indexed, so a negative or too large camera simply
// counts as not networked.
bool CCorePtz::ThroughNetwork(int camera) {
  const dvr::config::tagCAMERA_CONFIG* cameras = config_.GetCameraRecords();
  return netLens_.bound() && cameras != nullptr && camera >= 0 &&
         camera < dvr::config::kMaxCameras && cameras[camera].type == kNetworkPtzType;
}

bool CCorePtz::OwnPtz(int camera) {
  // ThroughNetwork comes first because PtzUseType does not check the camera's range.
  return ThroughNetwork(camera) && netLens_.PtzUseType(camera) >= 0;
}

// Gives the library's state unchanged when it is not -1, 0 when nothing could be sent, and 1 when
// at least one block was written. The callers have already checked that the driver exists and that
// the camera is in range, which the array access here relies on.
int CCorePtz::SendThroughCamera(int camera, std::initializer_list<TunnelCommand> commands) {
  const int state = netLens_.PtzUseType(camera);
  if (state != -1) return state;  // none, or the camera's own PTZ (not offered here)
  const int port = serialPorts_[static_cast<size_t>(camera)];
  // The driver has to accept the camera before GetMoveData is asked for its bytes.
  if (port < 0 || driver_->SelectCamera(camera, 0) <= 0) return 0;
  int sent = 0;
  for (const TunnelCommand& c : commands) {
    uint8_t bytes[SWIVEL_COMMAND_MAX] = {};
    const int length = driver_->GetMoveData(c.code, c.value, c.start, c.speed, camera, bytes);
    // A command for which the driver builds no bytes is skipped and does not fail the rest.
    if (length <= 0) continue;
    // The pause falls only between blocks: nothing waits before the first one written.
    if (sent > 0) win::Sleep(1);
    sent += netLens_.SendSerial(camera, bytes, length, port);
  }
  return sent > 0 ? 1 : 0;
}

void CCorePtz::Destroy() { driver_.reset(); }

bool CCorePtz::CanMove(int camera) {
  return config_.HasRights(dvr::config::RIGHT_CONTROL, true) != 0 && IsAvailable(camera);
}

int CCorePtz::Move(int direction, int start, int speed, int camera) {
  if (!driver_) return 0;
  camera = Camera(camera);
  // OwnPtz is tested before ThroughNetwork, here and in the preset methods, because a camera with
  // its own PTZ satisfies both; the other order would send it to the serial path.
  if (OwnPtz(camera)) {
    // The lens moves at speed 0; a move ends with the stop of its kind
    // (pan and tilt, or the lens).
    const bool lens = direction >= ptz::kFocusFar && direction <= ptz::kZoomOut;
    if (start) return netLens_.SendPtzCommand(camera, direction, lens ? 0 : speed, -1);
    // Ending a move in direction kZoomOut sends kStopLens; ending one outside the lens range sends
    // kStopPanTilt.
    const int stop = lens ? ptz::kStopLens : ptz::kStopPanTilt;
    return netLens_.SendPtzCommand(camera, stop, 0, -1);
  }
  if (ThroughNetwork(camera)) return SendThroughCamera(camera, {{direction, 0, start, speed}});
  return driver_->Move(direction, start, speed, camera);
}

int CCorePtz::AutoScan(bool on, int camera) {
  if (!driver_) return 0;
  camera = Camera(camera);
  if (ThroughNetwork(camera)) return SendThroughCamera(camera, {{ptz::kAutoScan, 0, on, 0}});
  return driver_->SetAutoScan(on, camera);
}

int CCorePtz::Tour(bool on, int camera) {
  if (!driver_) return 0;
  camera = Camera(camera);
  if (ThroughNetwork(camera)) {
    // Starting takes two commands, the preparation and then the tour. Stopping sends the tour
    // command with start 0 and then a lens stop with start 1.
    if (on) return SendThroughCamera(camera, {{ptz::kTourPrepare, 0, 1, 0}, {ptz::kTour, 0, 1, 0}});
    return SendThroughCamera(camera, {{ptz::kTour, 0, 0, 0}, {ptz::kStopLens, 0, 1, 0}});
  }
  return driver_->SetTour(on, camera);
}

int CCorePtz::Aux(int number, bool on, int camera) {
  if (!driver_) return 0;
  camera = Camera(camera);
  if (ThroughNetwork(camera)) {
    // The serial path takes numbers 1 to 5 only, so 0 and 6 send nothing; on the driver path the
    // number is passed on as it is.
    if (number < 1 || number > 5) return 0;
    return SendThroughCamera(camera, {{ptz::AuxCode(number), 0, on, 0}});
  }
  return driver_->SetFunction(number, on, camera);
}

int CCorePtz::GotoPreset(int number, int camera) {
  if (!driver_) return 0;
  camera = Camera(camera);
  if (OwnPtz(camera)) return netLens_.SendPtzCommand(camera, ptz::kPresetGoTo, 0, number);
  if (ThroughNetwork(camera)) return SendThroughCamera(camera, {{ptz::kPresetGoTo, number, 1, 0}});
  return driver_->GoToPreset(number, camera);
}

int CCorePtz::SetPreset(int number, int camera) {
  if (!driver_) return 0;
  camera = Camera(camera);
  if (OwnPtz(camera)) return netLens_.SendPtzCommand(camera, ptz::kPresetSave, 0, number);
  // The preparation goes out ahead of the save, both with the same preset number.
  if (ThroughNetwork(camera))
    return SendThroughCamera(camera,
                             {{ptz::kPresetPrepare, number, 1, 0}, {ptz::kPresetSave, number, 1, 0}});
  return driver_->SavePreset(number, camera);
}

int CCorePtz::SetSpeed(int value) {
  if (!driver_) return 0;
  driver_->SetSpeed(value);
  return 1;
}

// Answers with the driver's result for a board camera or a serial pass-through camera, kOwnPtz for
// one with its own PTZ, and 0 for a network camera without PTZ.
int CCorePtz::SelectCamera(int camera) {
  if (!driver_) return 0;
  camera = Camera(camera);
  // Recorded before the outcome is known, so the queries below follow this camera even when the
  // selection gives 0.
  selected_ = camera;
  if (ThroughNetwork(camera)) {
    const int state = netLens_.PtzUseType(camera);
    if (state == -1) return driver_->SelectCamera(camera, 0);
    return state >= 0 ? kOwnPtz : 0;
  }
  return driver_->SelectCamera(camera, -1);
}

int CCorePtz::Release() {
  if (!driver_) return 0;
  driver_->ClosePort();
  return 1;
}

bool CCorePtz::IsAvailable(int camera) {
  if (!driver_) return false;
  camera = Camera(camera);
  // Both serial pass-through (-1) and own PTZ (0 or more) count as available; only -2 does not.
  if (ThroughNetwork(camera)) return netLens_.PtzUseType(camera) != -2;
  return driver_->IsPtzCamera(camera);
}

// The queries answer for the camera last selected; one with PTZ of its own
// has presets, no tour and no optional commands, and 10 speed levels
// starting at 5.
std::string CCorePtz::ProtocolName() {
  // Until a camera is selected selected_ is -1, which OwnPtz rejects, so the driver answers.
  return driver_ && !OwnPtz(selected_) ? driver_->GetProtocolName() : std::string();
}
int CCorePtz::UsesPreset() { return !driver_ ? 0 : OwnPtz(selected_) ? 1 : driver_->UsesPreset(); }
int CCorePtz::UsesTour() { return !driver_ || OwnPtz(selected_) ? 0 : driver_->UsesTour(); }
int CCorePtz::OptCommand(int index) {
  return !driver_ || OwnPtz(selected_) ? 0 : driver_->OptCommand(index);
}
int CCorePtz::SpeedLevels() { return !driver_ ? 0 : OwnPtz(selected_) ? 10 : driver_->SpeedLevels(); }
int CCorePtz::DefaultSpeed() { return !driver_ ? 0 : OwnPtz(selected_) ? 5 : driver_->DefaultSpeed(); }
// The outputs and inputs go straight to the network library and need no driver; a camera not
// handed to that library gives 0.
int CCorePtz::OutputCount(int camera) { return netLens_.OutputCount(Camera(camera)); }
int CCorePtz::InputCount(int camera) { return netLens_.InputCount(Camera(camera)); }
int CCorePtz::SendOutputs(int mask, int camera) { return netLens_.SendOutputs(Camera(camera), mask); }
int CCorePtz::SpeedControl(int panTilt, int zoomFocus) {
  return driver_ ? driver_->SpeedControl(panTilt, zoomFocus) : 0;
}
int CCorePtz::ScanMode(int mode) { return driver_ ? driver_->ScanMode(mode) : 0; }
int CCorePtz::ExtraFunction(int function, int value) {
  return driver_ ? driver_->ExtraFunction(function, value) : 0;
}
int CCorePtz::ScanSetLeftRight(int mode, int left, int right, int speed) {
  return driver_ ? driver_->ScanSetLeftRight(mode, left, right, speed) : 0;
}
int CCorePtz::ScanGetLeftRight(int* left, int* right) {
  return driver_ ? driver_->ScanGetLeftRight(left, right) : 0;
}
int CCorePtz::TourDataWrite(const int* stops, int count) {
  return driver_ ? driver_->TourDataWrite(stops, count) : 0;
}
int CCorePtz::ExtraDome(int kind) { return driver_ ? driver_->ExtraDome(kind) : 0; }
int CCorePtz::GetPresetInfo(int* presets, int* tourStops, int count) {
  return driver_ ? driver_->GetPresetInfo(presets, tourStops, count, count) : 0;
}

// Only action 2 means off; other values mean on. Moves run with speed 0, and presets ignore the
// action. Auxiliary numbers start at 0 here and at 1 in Aux, so number 4 becomes output 5, while
// number 5 becomes 6, which the serial path refuses.
int CCorePtz::RunRemote(int camera, int ptzClass, int command, int action, int number) {
  if (!driver_) return 0;
  const bool on = action != 2;
  switch (ptzClass) {
    case 1: return Move(command, on ? 1 : 0, 0, camera);
    case 2: return AutoScan(on, camera);
    case 3: return Aux(number + 1, on, camera);
    case 4: return Tour(on, camera);
    case 5: return GotoPreset(number, camera);
    default: return 0;
  }
}

}  // namespace recorder
