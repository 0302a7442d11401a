#include "recorder/core_ptz.h"

#include <utility>

#include "common/config/user_account.h"

namespace recorder {

CCorePtz::CCorePtz(std::filesystem::path libraryFolder, dvr::config::CConfigStore& config,
                   std::function<int()> selectedCamera)
    : libraryFolder_(std::move(libraryFolder)),
      config_(config),
      selectedCamera_(std::move(selectedCamera)) {}

CCorePtz::~CCorePtz() = default;

void CCorePtz::Create(void* owner) {
  driver_ = std::make_unique<CPtzDriver>(owner, config_.GetPtzRecords(), dvr::config::kMaxCameras,
                                         libraryFolder_);
}

void CCorePtz::Destroy() { driver_.reset(); }

bool CCorePtz::CanMove(int camera) {
  return config_.HasRights(dvr::config::RIGHT_CONTROL, true) != 0 && IsAvailable(camera);
}

int CCorePtz::Move(int direction, int start, int speed, int camera) {
  return driver_ ? driver_->Move(direction, start, speed, Camera(camera)) : 0;
}

int CCorePtz::AutoScan(bool on, int camera) {
  return driver_ ? driver_->SetAutoScan(on, Camera(camera)) : 0;
}

int CCorePtz::Tour(bool on, int camera) {
  return driver_ ? driver_->SetTour(on, Camera(camera)) : 0;
}

int CCorePtz::Aux(int number, bool on, int camera) {
  return driver_ ? driver_->SetFunction(number, on, Camera(camera)) : 0;
}

int CCorePtz::GotoPreset(int number, int camera) {
  return driver_ ? driver_->GoToPreset(number, Camera(camera)) : 0;
}

int CCorePtz::SetPreset(int number, int camera) {
  return driver_ ? driver_->SavePreset(number, Camera(camera)) : 0;
}

int CCorePtz::SetSpeed(int value) {
  if (!driver_) return 0;
  driver_->SetSpeed(value);
  return 1;
}

int CCorePtz::SelectCamera(int camera) {
  return driver_ ? driver_->SelectCamera(Camera(camera), -1) : 0;
}

int CCorePtz::Release() {
  if (!driver_) return 0;
  driver_->ClosePort();
  return 1;
}

bool CCorePtz::IsAvailable(int camera) { return driver_ && driver_->IsPtzCamera(Camera(camera)); }

std::string CCorePtz::ProtocolName() { return driver_ ? driver_->GetProtocolName() : std::string(); }
int CCorePtz::UsesPreset() { return driver_ ? driver_->UsesPreset() : 0; }
int CCorePtz::UsesTour() { return driver_ ? driver_->UsesTour() : 0; }
int CCorePtz::OptCommand(int index) { return driver_ ? driver_->OptCommand(index) : 0; }
int CCorePtz::SpeedLevels() { return driver_ ? driver_->SpeedLevels() : 0; }
int CCorePtz::DefaultSpeed() { return driver_ ? driver_->DefaultSpeed() : 0; }
int CCorePtz::SpeedControl(int panTilt, int zoomFocus) {
  return driver_ ? driver_->SpeedControl(panTilt, zoomFocus) : 0;
}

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
