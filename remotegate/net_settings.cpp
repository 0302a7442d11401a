#include "remotegate/net_settings.h"

#include <algorithm>
#include <cstdio>

#include "common/config/config_file.h"
#include "common/config/system_section.h"

namespace rgate {
namespace {
constexpr std::string_view kSystem = "System";
constexpr int kDefaultPorts[kPortCount] = {3000, 3001, 3003, 3005, 8800, 4000, 9099, 0, 3007};

uint32_t SecondsToMs(int seconds) { return seconds > 0 ? static_cast<uint32_t>(seconds) * 1000u : 0; }
}  // namespace

CNetSettings::CNetSettings(std::filesystem::path configFile) : configFile_(std::move(configFile)) {}

bool CNetSettings::Load() {
  const dvr::config::ConfigFile file(configFile_);
  if (file.Byte(kSystem, "RemoteNetUse", 0) == 0) return false;
  soundUse_ = file.Byte(kSystem, "SoundUse", 0);
  cameraCount_ = dvr::config::ReadChannelCount(file, 4);
  for (int i = 0; i < kMaxCameras; ++i) cameras_[i] = tagNETCAMERA{};
  for (int i = 0; i < cameraCount_; ++i) {
    const std::string section = dvr::config::Indexed("CAMERA", i + 1);
    tagNETCAMERA& cam = cameras_[i];
    cam.inUse = file.Int(section, "TYPE", 0) == 4 ? 0 : file.Int(section, "USE", 0);
    file.StringInto(cam.name, section, "CAMERA_NAME");
    cam.storeOnlyNetwork = file.Int(section, "StoreImageOnlyNetwork", 0);
    cam.sendMode = file.Int(section, "COMPRESS_SENDMODE", 0);
    cam.netRate = file.Int(section, "COMPRESS_RATE_NET", 0);
  }
  siteName_ = file.String(kSystem, "DVR_NAME", "DVR").substr(0, 254);
  serverUse_ = file.Int(kSystem, "ServerUse", 0);
  serverAddress_ = file.String(kSystem, "ServerIP").substr(0, 99);
  serverCheckMs_ = static_cast<uint32_t>(std::max(0, file.Int(kSystem, "ServerIPCheckTime", 1440))) * 60000u;
  for (int i = 0; i < kPortCount; ++i)
    ports_[i] = file.Int(kSystem, dvr::config::Indexed("NETPORT", i + 1), kDefaultPorts[i]);
  idleExitMinutes_ = file.Int(kSystem, "RGATEKILL", 0);

  const int key = file.Byte(kSystem, "RemoteLoginKey", kDefaultLoginKey);
  loginKey_ = static_cast<uint8_t>(key != 0 ? key : kDefaultLoginKey);
  loginTimeoutMs_ = SecondsToMs(file.Int(kSystem, "RemoteLoginTimeout", 30));
  idleTimeoutMs_ = SecondsToMs(file.Int(kSystem, "RemoteIdleTimeout", 0));
  maxSessions_ = std::max(1, file.Int(kSystem, "RemoteMaxSessions", 256));
  maxPerAddress_ = std::max(1, file.Int(kSystem, "RemoteMaxPerAddress", 64));
  return true;
}

int CNetSettings::GetPort(int index) const {
  return index >= 0 && index < kPortCount ? ports_[index] : 0;
}

const tagNETCAMERA* CNetSettings::Camera(int camera) const {
  return camera >= 0 && camera < cameraCount_ ? &cameras_[camera] : nullptr;
}

int CNetSettings::IsCameraInUse(int camera) const {
  const tagNETCAMERA* cam = Camera(camera);
  return cam ? cam->inUse : 0;
}

int CNetSettings::IsStoreOnlyNetwork(int camera) const {
  const tagNETCAMERA* cam = Camera(camera);
  return cam ? cam->storeOnlyNetwork : 0;
}

std::string CNetSettings::BuildCameraNameList(int camera) const {
  auto entry = [this](int i) {
    char number[8];
    std::snprintf(number, sizeof number, "%02d", i);
    return number + std::string(cameras_[i].name);
  };
  if (camera >= 0) {
    const tagNETCAMERA* cam = Camera(camera);
    return cam && cam->name[0] ? entry(camera) : std::string();
  }
  std::string list;
  for (int i = 0; i < cameraCount_; ++i)
    if (cameras_[i].name[0]) list += entry(i) + "|";
  return list;
}

}  // namespace rgate
