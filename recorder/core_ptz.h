#pragma once
// CCorePtz: the core's PTZ operations over the PTZ driver (CPtzDriver),
// which exists from the core's initialisation until its stop. Camera -1 is
// the selected camera. Without a driver every operation does nothing and
// gives 0.
//
// User-interface thread (panels, the views' drags, the core's intakes).

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "common/config/config_store.h"
#include "recorder/ptz/ptz_driver.h"

namespace recorder {

class CCorePtz {
 public:
  CCorePtz(std::filesystem::path libraryFolder, dvr::config::CConfigStore& config,
           std::function<int()> selectedCamera);
  ~CCorePtz();

  // The driver over the loaded configuration's PTZ records; `owner` is the
  // libraries' parent window. Destroy closes the open port.
  void Create(void* owner);
  void Destroy();
  bool exists() const { return driver_ != nullptr; }
  CPtzDriver* driver() { return driver_.get(); }

  // The views' drags: the current user holds RIGHT_CONTROL and the camera
  // has PTZ.
  bool CanMove(int camera);

  int Move(int direction, int start, int speed, int camera);
  int AutoScan(bool on, int camera);
  int Tour(bool on, int camera);
  int Aux(int number, bool on, int camera);
  int GotoPreset(int number, int camera);
  int SetPreset(int number, int camera);
  int SetSpeed(int value);
  int SelectCamera(int camera);
  int Release();
  bool IsAvailable(int camera);
  std::string ProtocolName();
  int UsesPreset();
  int UsesTour();
  int OptCommand(int index);
  int SpeedLevels();
  int DefaultSpeed();

  // The network server's PTZ record: class 1 moves in direction `command`
  // (stopping when action is 2), 2 auto-scan, 3 auxiliary output number+1,
  // 4 the tour (each off when action is 2), 5 goes to preset `number`.
  int RunRemote(int camera, int ptzClass, int command, int action, int number);

 private:
  int Camera(int camera) const { return camera < 0 ? selectedCamera_() : camera; }

  std::filesystem::path libraryFolder_;
  dvr::config::CConfigStore& config_;
  std::function<int()> selectedCamera_;
  std::unique_ptr<CPtzDriver> driver_;
};

}  // namespace recorder
