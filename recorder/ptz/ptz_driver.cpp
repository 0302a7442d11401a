/*
 * Drives one PTZ camera at a time through one of two loaded libraries, swivel or tilt. Calls that
 * take a camera go through Ready, which selects that camera if another one is open; a negative
 * number means whichever is open. Selecting closes the old port, loads the library for the
 * camera's protocol and opens the new port, so the speed and the scan, tour and function states
 * start afresh. Swivel commands can be sent or, with a buffer, fetched as bytes; library entries
 * are tested before use, and a missing one gives 0.
 */
#include "recorder/ptz/ptz_driver.h"

#include <cstring>
#include <utility>

#include "platform/ptz/ptz_codes.h"
#include "platform/win/systime.h"

namespace recorder {

namespace {

bool IsLensCode(int code) { return code >= ptz::kFocusFar && code <= ptz::kZoomOut; }

}  // namespace

CPtzDriver::CPtzDriver(void* owner, dvr::config::tagPTZ_CONFIG* configs, int count,
                       std::filesystem::path folder)
    : owner_(owner), configs_(configs), count_(count), folder_(std::move(folder)) {}

CPtzDriver::~CPtzDriver() { ClosePort(); }

// Returns 1 for an open swivel camera, 2 for a tilt camera, 0 when the camera is not in use, -1
// for a bad number or a library that did not load, and -2 when the port did not open.
int CPtzDriver::SelectCamera(int camera, int throughNetwork) {
  if (configs_ == nullptr || camera < 0 || camera >= count_) return -1;
  dvr::config::tagPTZ_CONFIG& config = configs_[camera];
  // The protocol is compared too, so a changed protocol id opens the same camera again.
  if (camera == openCamera_ && config.id == openProtocol_) return kind_ == kSwivel ? 1 : 2;
  // Must come before kind_ is set for the new camera, since ClosePort uses it to find the library
  // that holds the open port.
  ClosePort();
  autoScan_ = tour_ = false;
  functions_.fill(false);
  if (throughNetwork >= 0) {
    config.use = 1;
    // The mark stays, so a later selection by Ready, which passes -1, still opens this camera
    // through the network.
    throughNetwork_[static_cast<size_t>(camera)] = true;
  }
  if (config.use == 0) return 0;
  const bool tiltPack = config.id == kTiltPackProtocol;
  const bool loaded = tiltPack ? tiltPack_.Load(kTiltPackName, folder_)
                               : swivel_.Load(kSwivelName, folder_);
  if (!loaded) return -1;
  // OpenPort branches on kind_, so it is set first.
  kind_ = tiltPack ? kTiltPack : kSwivel;
  if (!OpenPort(camera)) {
    openCamera_ = -1;
    return -2;
  }
  openCamera_ = camera;
  openProtocol_ = config.id;
  if (kind_ == kSwivel && swivel().GetDefaultSpeed) speed_ = swivel().GetDefaultSpeed(0, -1);
  return kind_ == kSwivel ? 1 : 2;
}

bool CPtzDriver::OpenPort(int camera) {
  const dvr::config::tagPTZ_CONFIG& c = configs_[camera];
  if (kind_ == kTiltPack) {
    if (!tilt().OpenPortAndSetting ||
        tilt().OpenPortAndSetting(c.port + 1, c.id, c.number + 1, c.speed, c.parity, c.dataBits,
                                  c.stopBits) == 0)
      return false;
    if (tilt().SetParentHwndPT) tilt().SetParentHwndPT(owner_);
    return true;
  }
  // Stays 0 when the library lacks the entry, which then counts as a failed open.
  int opened = 0;
  if (throughNetwork_[static_cast<size_t>(camera)]) {
    if (swivel().OpenComPortEx) opened = swivel().OpenComPortEx(-1, c.id, c.number + 1);
  } else if (swivel().OpenComPort) {
    opened = swivel().OpenComPort(c.port + 1, c.id, c.number + 1, c.speed, c.parity, c.dataBits,
                                  c.stopBits);
  }
  if (opened == 0) return false;
  if (swivel().SetParentHwnd) swivel().SetParentHwnd(owner_);
  return true;
}

void CPtzDriver::ClosePort() {
  // With no camera open the library is not called, so closing twice, or in the destructor after a
  // failed open, is harmless.
  if (openCamera_ >= 0) {
    if (kind_ == kTiltPack && tilt().CommPortClose) tilt().CommPortClose();
    if (kind_ == kSwivel && swivel().CloseComPort) swivel().CloseComPort();
  }
  openCamera_ = -1;
  openProtocol_ = -1;
  speed_ = 0;
}

bool CPtzDriver::Ready(int camera) {
  if (camera < 0) return openCamera_ >= 0;
  if (camera != openCamera_) SelectCamera(camera, -1);
  // The open camera is compared rather than SelectCamera's result, which has several codes. A
  // number out of range leaves the old camera open and gives false here.
  return openCamera_ == camera;
}

int CPtzDriver::SwivelCommand(int code, int value, int speed, bool stop, uint8_t* buffer) {
  // With a buffer the command's bytes are written there and nothing is sent; SetTour and
  // SavePreset add up these results as lengths.
  if (buffer != nullptr)
    return swivel().GetCommandData ? swivel().GetCommandData(code, value, speed, stop, buffer) : 0;
  return swivel().SendCommand ? swivel().SendCommand(code, value, speed, stop) : 0;
}

int CPtzDriver::Move(int code, int start, int speed, int camera, uint8_t* buffer) {
  if (!Ready(camera)) return 0;
  // Speed 0 means the last one used: after a pan at 5, a move with 0 runs at 5 again. Lens codes
  // are sent with speed 0 and leave the remembered speed alone.
  if (speed == 0) speed = speed_;
  if (IsLensCode(code))
    speed = 0;
  else
    speed_ = speed;
  if (isSwivel()) return SwivelCommand(code, 0, speed, start == 0, buffer);
  if (!tilt().GeneralPT) return 0;
  if (start != 0) return tilt().GeneralPT(code);
  // This library takes no stop flag, so a stop is a code of its own: codes below kAutoScan get the
  // pan/tilt stop, the rest the lens stop.
  return tilt().GeneralPT(code < ptz::kAutoScan ? ptz::kStopPanTilt : ptz::kStopLens);
}

int CPtzDriver::GetMoveData(int code, int value, int start, int speed, int camera,
                            uint8_t* buffer) {
  if (!Ready(camera) || !isSwivel() || buffer == nullptr) return 0;
  return SwivelCommand(code, value, speed, start == 0, buffer);
}

int CPtzDriver::GetRepeatData(int code, int value, int start, int speed, int* count, int* extra,
                              int camera, uint8_t* buffer) {
  // Set before any check, so the caller reads 0 repeats on each early return. A null buffer asks
  // for the count only.
  if (count != nullptr) *count = 0;
  if (!Ready(camera) || !isSwivel() || !swivel().GetRepeatCommandCount) return 0;
  const int repeats = swivel().GetRepeatCommandCount(code, start == 0);
  if (count != nullptr) *count = repeats;
  if (repeats == 0 || buffer == nullptr || !swivel().GetNextCommandData) return 0;
  return swivel().GetNextCommandData(code, value, speed, start == 0, buffer, extra);
}

int CPtzDriver::SetAutoScan(bool on, int camera, uint8_t* buffer) {
  if (!Ready(camera)) return 0;
  int result = 0;
  if (isSwivel()) {
    result = SwivelCommand(ptz::kAutoScan, 0, speed_, !on, buffer);
  } else if (on) {
    result = tilt().HW_ExtraFunctionSetting
                 ? tilt().HW_ExtraFunctionSetting(TILTPACK_AUTOSCAN, 0)
                 : 0;
  } else {
    // No off command is sent to the tilt library; a move to the right for 200 ms takes its place.
    // The calling thread waits that long, and the result is that of the move's start.
    result = Move(ptz::kRight, 1, 0, camera);
    win::Sleep(200);
    Move(ptz::kRight, 0, 0, camera);
  }
  autoScan_ = on;
  return result;
}

int CPtzDriver::SetTour(bool on, int camera, uint8_t* first, uint8_t* second) {
  if (!Ready(camera)) return 0;
  int result = 0;
  if (isSwivel()) {
    // The swivel tour takes two commands: kTour - 1 and then kTour to start, kTour with the stop
    // flag and then kStopLens to end.
    const int a = SwivelCommand(ptz::kTour - (on ? 1 : 0), 0, speed_, !on, first);
    win::Sleep(1);
    // With only a first buffer the second command is skipped, since a null buffer would make
    // SwivelCommand send it to the camera instead of fetching it.
    const int b = (first == nullptr || second != nullptr)
                      ? SwivelCommand(on ? ptz::kTour : ptz::kStopLens, 0, speed_, false, second)
                      : 0;
    // Fetched bytes give the total length, for example 7 + 7 = 14; sent commands give 1 only if
    // both succeeded.
    result = first != nullptr ? a + b : (a != 0 && b != 0 ? 1 : 0);
  } else if (on) {
    result = tilt().HW_ExtraFunctionSetting ? tilt().HW_ExtraFunctionSetting(TILTPACK_TOUR, 0)
                                            : 0;
  } else {
    result = Move(ptz::kRight, 1, 0, camera);
    win::Sleep(200);
    Move(ptz::kRight, 0, 0, camera);
  }
  tour_ = on;
  return result;
}

int CPtzDriver::SetFunction(int n, bool on, int camera, uint8_t* buffer) {
  // The number is tested before Ready, so a bad one does not switch cameras. Functions 1 to 5 sit
  // at index 0 to 4.
  if (n < 1 || n > 5 || !Ready(camera)) return 0;
  int result = 0;
  if (isSwivel())
    result = SwivelCommand(ptz::AuxCode(n), 0, speed_, !on, buffer);
  else if (tilt().CommandPower)
    result = tilt().CommandPower(on ? 1 : 0, n);
  // Records what was asked for, whatever the library returned.
  functions_[static_cast<size_t>(n - 1)] = on;
  return result;
}

int CPtzDriver::GoToPreset(int preset, int camera, uint8_t* buffer) {
  if (!Ready(camera)) return 0;
  if (isSwivel()) return SwivelCommand(ptz::kPresetGoTo, preset, speed_, false, buffer);
  return tilt().HW_ExtraFunctionSetting
             ? tilt().HW_ExtraFunctionSetting(TILTPACK_GOTO_PRESET, preset)
             : 0;
}

int CPtzDriver::SavePreset(int preset, int camera, uint8_t* first, uint8_t* second) {
  // Swivel only; on the tilt library presets are stored through ExtraFunction.
  if (!Ready(camera) || !isSwivel()) return 0;
  // Prepare and save form a pair, with the same rule for the two buffers as in SetTour.
  const int a = SwivelCommand(ptz::kPresetPrepare, preset, speed_, false, first);
  win::Sleep(1);
  const int b = (first == nullptr || second != nullptr)
                    ? SwivelCommand(ptz::kPresetSave, preset, speed_, false, second)
                    : 0;
  return first != nullptr ? a + b : (a != 0 && b != 0 ? 1 : 0);
}

int CPtzDriver::UsesPreset() {
  return isSwivel() && swivel().IsUsePreset ? swivel().IsUsePreset(-1) : 0;
}
int CPtzDriver::UsesTour() { return isSwivel() && swivel().IsUseTour ? swivel().IsUseTour(-1) : 0; }
int CPtzDriver::SpeedLevels() {
  return isSwivel() && swivel().GetSpeedLevel ? swivel().GetSpeedLevel(0, -1) : 0;
}
int CPtzDriver::DefaultSpeed() {
  return isSwivel() && swivel().GetDefaultSpeed ? swivel().GetDefaultSpeed(0, -1) : 0;
}
int CPtzDriver::OptCommand(int index) {
  if (!isSwivel()) return 0;
  const auto entry = index == 0 ? swivel().IsOptCommand_1
                                : index == 1 ? swivel().IsOptCommand_2 : nullptr;
  return entry ? entry(-1) : 0;
}

// The arguments are evaluated only when the tilt library is in use and has the entry; otherwise
// the call gives 0.
#define TILTPACK_CALL(entry, ...) (isTiltPack() && tilt().entry ? tilt().entry(__VA_ARGS__) : 0)

int CPtzDriver::SpeedControl(int panTilt, int zoomFocus) {
  return TILTPACK_CALL(HW_SpeedControl, panTilt, zoomFocus);
}
int CPtzDriver::ScanMode(int mode) { return TILTPACK_CALL(HW_ScanModeSetting, mode); }
int CPtzDriver::ExtraFunction(int function, int value) {
  return TILTPACK_CALL(HW_ExtraFunctionSetting, function, value);
}
int CPtzDriver::ScanSetLeftRight(int mode, int left, int right, int speed) {
  return TILTPACK_CALL(HW_ScanSetLeftRightValue, mode, left, right, speed);
}
int CPtzDriver::ScanGetLeftRight(int* left, int* right) {
  return TILTPACK_CALL(HW_ScanGetLeftRightValue, left, right);
}
int CPtzDriver::TourDataWrite(const int* stops, int count) {
  return TILTPACK_CALL(HW_TourDataWrite, stops, count);
}
int CPtzDriver::ExtraDome(int kind) { return TILTPACK_CALL(HW_ExtraDomeSetting, kind); }
int CPtzDriver::GetPresetInfo(int* presets, int* tourStops, int presetCount, int tourCount) {
  // The library takes the tour stops before the presets, the reverse of this method's order. Both
  // are int pointers, so the compiler would not notice a swap.
  return TILTPACK_CALL(HW_GetPresetInfo, 0, tourStops, presets, tourCount, presetCount, 0);
}

#undef TILTPACK_CALL

bool CPtzDriver::IsPtzCamera(int camera) const {
  // Reads the config, not the open port, so a camera selected through the network counts from then
  // on.
  return configs_ != nullptr && camera >= 0 && camera < count_ && configs_[camera].use != 0;
}

std::string CPtzDriver::GetProtocolName() const {
  if (openCamera_ < 0) return {};
  const auto& name = configs_[openCamera_].name;
  // The name may fill its array without a closing zero, so the length is bounded by the array's
  // size.
  return std::string(name, strnlen(name, sizeof name));
}

}  // namespace recorder
