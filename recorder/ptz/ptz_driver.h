#pragma once
// CPtzDriver: the recorder's serial PTZ cameras through the two protocol
// libraries, one camera's port open at a time. Every command names its
// camera; a camera other than the open one closes the port and opens the
// new camera's with that camera's settings (tagPTZ_CONFIG). Protocol 14
// goes to TiltPack.so, every other protocol to Swivel.so; each library is
// loaded on first use and kept until the driver goes.
//
// Results follow the libraries: 1 done, 0 nothing done (no PTZ, no library,
// no entry); SelectCamera also -1 and -2. Byte-returning forms fill buffers
// of SWIVEL_COMMAND_MAX bytes and give the byte count.
//
// User-interface thread only.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "common/config/camera_config.h"
#include "platform/ptz/ptz_bindings.h"

namespace recorder {

class CPtzDriver {
 public:
  static constexpr const char* kSwivelName = "Swivel.dll";
  static constexpr const char* kTiltPackName = "TiltPack.dll";
  static constexpr int kTiltPackProtocol = 14;
  enum Kind { kNone = -1, kSwivel = 0, kTiltPack = 1 };

  // `configs` holds `count` records in camera order (null: no PTZ at all);
  // `owner` is handed to the libraries as their parent window; `folder`
  // is where the libraries are loaded from (empty: the program folder).
  CPtzDriver(void* owner, dvr::config::tagPTZ_CONFIG* configs, int count,
             std::filesystem::path folder = {});
  ~CPtzDriver();
  CPtzDriver(const CPtzDriver&) = delete;
  CPtzDriver& operator=(const CPtzDriver&) = delete;

  // Makes the camera's port the open one: 1 (Swivel) or 2 (TiltPack) when
  // open, 0 when the camera has no PTZ, -1 without records or library, -2
  // when the port does not open. `throughNetwork` 0 or more also sets the
  // camera's PT_USE and routes it through its network camera (no line of
  // its own, bytes only).
  int SelectCamera(int camera, int throughNetwork);
  void ClosePort();

  // Speed 0 means the current speed; focus and zoom always send speed 0.
  int Move(int code, int start, int speed, int camera, uint8_t* buffer = nullptr);
  int GetMoveData(int code, int value, int start, int speed, int camera, uint8_t* buffer);
  int GetRepeatData(int code, int value, int start, int speed, int* count, int* extra,
                    int camera, uint8_t* buffer);
  int SetAutoScan(bool on, int camera, uint8_t* buffer = nullptr);
  // With buffers both blocks are built; the sum of their lengths is given.
  int SetTour(bool on, int camera, uint8_t* first = nullptr, uint8_t* second = nullptr);
  int SetFunction(int n, bool on, int camera, uint8_t* buffer = nullptr);
  int GoToPreset(int preset, int camera, uint8_t* buffer = nullptr);
  int SavePreset(int preset, int camera, uint8_t* first = nullptr, uint8_t* second = nullptr);

  // Queries of the open Swivel protocol (0 otherwise).
  int UsesPreset();
  int UsesTour();
  int SpeedLevels();
  int DefaultSpeed();
  int OptCommand(int index);  // 0 or 1

  // The TiltPack set-up calls, only while it is the loaded kind.
  int SpeedControl(int panTilt, int zoomFocus);
  int ScanMode(int mode);
  int ExtraFunction(int function, int value);
  int ScanSetLeftRight(int mode, int left, int right, int speed);
  int ScanGetLeftRight(int* left, int* right);
  int TourDataWrite(const int* stops, int count);
  int ExtraDome(int kind);
  int GetPresetInfo(int* presets, int* tourStops, int presetCount, int tourCount);

  bool IsPtzCamera(int camera) const;
  void SetSpeed(int value) { speed_ = value < 0 ? 0 : value; }
  int speed() const { return speed_; }
  // The open camera's PT_NAME, or empty.
  std::string GetProtocolName() const;
  int openCamera() const { return openCamera_; }
  Kind kind() const { return kind_; }
  bool autoScanOn() const { return autoScan_; }
  bool tourOn() const { return tour_; }
  bool functionOn(int n) const { return n >= 1 && n <= 5 && functions_[n - 1]; }

 private:
  // Selects the camera when it is given and not the open one; true when a
  // port is open afterwards.
  bool Ready(int camera);
  bool OpenPort(int camera);
  int SwivelCommand(int code, int value, int speed, bool stop, uint8_t* buffer);
  const ptz::SwivelEntries& swivel() const { return swivel_.entries(); }
  const ptz::TiltPackEntries& tilt() const { return tiltPack_.entries(); }
  bool isSwivel() const { return kind_ == kSwivel && openCamera_ >= 0; }
  bool isTiltPack() const { return kind_ == kTiltPack && openCamera_ >= 0; }

  void* owner_;
  dvr::config::tagPTZ_CONFIG* configs_;
  int count_;
  std::filesystem::path folder_;
  ptz::SwivelLibrary swivel_;
  ptz::TiltPackLibrary tiltPack_;
  Kind kind_ = kNone;
  int openCamera_ = -1;
  int openProtocol_ = -1;
  int speed_ = 0;
  bool autoScan_ = false;
  bool tour_ = false;
  std::array<bool, 5> functions_{};
  std::array<bool, dvr::config::kMaxCameras + 1> throughNetwork_{};
};

}  // namespace recorder
