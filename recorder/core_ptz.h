#pragma once
// CCorePtz: the core's PTZ operations over the PTZ driver (CPtzDriver),
// which exists from the core's initialisation until its stop. Camera -1 is
// the selected camera. Without a driver every operation does nothing and
// gives 0. A network camera of TYPE 5 takes its PTZ through the network
// camera library: when the library says it passes serial PTZ through (-1),
// the driver builds the protocol bytes (without a line of its own) and they
// go through the camera to its serial port Cel_PTZPort (section
// CAMERA<n>; below 0: nothing is sent); -2 means no PTZ; 0 or more that
// the camera has PTZ of its own: moves and presets go to it as its own
// commands (auto-scan, tour and the auxiliary functions are not offered),
// with 10 speed levels.
//
// User-interface thread (panels, the views' drags, the core's intakes).

#include <array>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "common/config/config_store.h"
#include "recorder/core_netlens.h"
#include "recorder/ptz/ptz_driver.h"
#include "recorder/ptz/ptz_operations.h"

namespace recorder {

class CCorePtz final : public IPtzOperations {
 public:
  // The TYPE of network cameras that may have PTZ, and SelectCamera's
  // answer for a camera with PTZ of its own.
  static constexpr int kNetworkPtzType = 5;
  static constexpr int kOwnPtz = 3;

  CCorePtz(std::filesystem::path libraryFolder, dvr::config::CConfigStore& config,
           CCoreNetLens& netLens, std::function<int()> selectedCamera);
  ~CCorePtz() override;

  // The driver over the loaded configuration's PTZ records; `owner` is the
  // libraries' parent window. Destroy closes the open port.
  void Create(void* owner);
  void Destroy();
  bool exists() const { return driver_ != nullptr; }
  CPtzDriver* driver() { return driver_.get(); }

  // The views' drags: the current user holds RIGHT_CONTROL and the camera
  // has PTZ.
  bool CanMove(int camera);

  int Move(int direction, int start, int speed, int camera) override;
  int AutoScan(bool on, int camera) override;
  int Tour(bool on, int camera) override;
  int Aux(int number, bool on, int camera) override;
  int GotoPreset(int number, int camera) override;
  int SetPreset(int number, int camera) override;
  int SetSpeed(int value) override;
  int SelectCamera(int camera) override;
  int Release() override;
  bool IsAvailable(int camera) override;
  std::string ProtocolName() override;
  int UsesPreset() override;
  int UsesTour() override;
  int OptCommand(int index) override;
  int SpeedLevels() override;
  int DefaultSpeed() override;
  int SpeedControl(int panTilt, int zoomFocus) override;
  int ScanMode(int mode) override;
  int ExtraFunction(int function, int value) override;
  int ScanSetLeftRight(int mode, int left, int right, int speed) override;
  int ScanGetLeftRight(int* left, int* right) override;
  int TourDataWrite(const int* stops, int count) override;
  int ExtraDome(int kind) override;
  int GetPresetInfo(int* presets, int* tourStops, int count) override;
  int OutputCount(int camera) override;
  int InputCount(int camera) override;
  int SendOutputs(int mask, int camera) override;

  // The network server's PTZ record: class 1 moves in direction `command`
  // (stopping when action is 2), 2 auto-scan, 3 auxiliary output number+1,
  // 4 the tour (each off when action is 2), 5 goes to preset `number`.
  int RunRemote(int camera, int ptzClass, int command, int action, int number);

 private:
  int Camera(int camera) const { return camera < 0 ? selectedCamera_() : camera; }
  // A network camera of TYPE 5 whose PTZ goes through its library.
  bool ThroughNetwork(int camera);
  // Such a camera with PTZ of its own.
  bool OwnPtz(int camera);
  // One command of the tunnel: a code of ptz_codes.h and its value.
  struct TunnelCommand {
    int code;
    int value;
    int start;
    int speed;
  };
  // The driver builds each command's bytes; each non-empty block goes to the
  // camera's serial port, 1 ms apart. The PTZ state when it is not -1.
  int SendThroughCamera(int camera, std::initializer_list<TunnelCommand> commands);

  std::filesystem::path libraryFolder_;
  dvr::config::CConfigStore& config_;
  CCoreNetLens& netLens_;
  std::function<int()> selectedCamera_;
  std::array<int, dvr::config::kMaxCameras> serialPorts_{};  // Cel_PTZPort
  std::unique_ptr<CPtzDriver> driver_;
  int selected_ = -1;  // the camera of the last SelectCamera
};

}  // namespace recorder
