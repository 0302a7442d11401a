/*
 * Loads the server's settings from the configuration file into plain members and answers questions
 * about them. The constructor fills in the default ports, and Load replaces the values key by key,
 * collecting problems on the way. The camera queries go through Camera, which does the range check
 * for them. Load takes no lock, so it must not run while other threads read the settings.
 */
#include "remotegate/net_settings.h"

#include <cstdio>

#include "common/config/config_file.h"
#include "common/config/system_keys.h"

namespace rgate {
namespace {
using dvr::config::ReadNumber;
using dvr::config::ReadText;
using dvr::config::ServerKey;

// Entry i belongs to ports_[i]; the constructor takes the defaults from this table and Load reads
// the keys through it, so its order fixes what GetPort returns for an index.
constexpr const dvr::config::SystemKey* kPortKeys[kPortCount] = {
    &ServerKey("NETPORT1"), &ServerKey("NETPORT2"), &ServerKey("NETPORT3"),
    &ServerKey("NETPORT4"), &ServerKey("NETPORT5"), &ServerKey("NETPORT6"),
    &ServerKey("NETPORT7"), &ServerKey("NETPORT8"), &ServerKey("NETPORT9")};

// Zero and negative seconds both give 0; 30 gives 30000. The cast comes before the multiplication
// so that it is done unsigned.
uint32_t SecondsToMs(int seconds) { return seconds > 0 ? static_cast<uint32_t>(seconds) * 1000u : 0; }
}  // namespace

CNetSettings::CNetSettings(std::filesystem::path configFile) : configFile_(std::move(configFile)) {
  for (int i = 0; i < kPortCount; ++i) ports_[i] = kPortKeys[i]->number;
}

// The problem list is started afresh on each call. When remote access is off, the other members
// keep the values they had, which are the defaults on a first call.
bool CNetSettings::Load() {
  const dvr::config::ConfigFile file(configFile_);
  problems_.Reset(configFile_);
  dvr::config::NoteFileProblems(file, problems_);
  if (ReadNumber(file, ServerKey("RemoteNetUse"), &problems_) == 0) return false;
  soundUse_ = ReadNumber(file, ServerKey("SoundUse"), &problems_);
  cameraCount_ = ReadNumber(file, ServerKey("BD_CHANNEL"), &problems_);
  // All entries are reset, not just those in use, so that a second Load with fewer cameras leaves
  // nothing of the old ones behind.
  for (int i = 0; i < kMaxCameras; ++i) cameras_[i] = tagNETCAMERA{};
  for (int i = 0; i < cameraCount_; ++i) {
    // Sections count from 1 and the array from 0: cameras_[0] is filled from CAMERA1.
    const std::string section = dvr::config::Indexed("CAMERA", i + 1);
    tagNETCAMERA& cam = cameras_[i];
    cam.inUse = file.Int(section, "TYPE", 0) == 4 ? 0 : file.Int(section, "USE", 0);
    file.StringInto(cam.name, section, "CAMERA_NAME");
    cam.storeOnlyNetwork = file.Int(section, "StoreImageOnlyNetwork", 0);
    cam.sendMode = file.Int(section, "COMPRESS_SENDMODE", 0);
    // The server's default here is 0, the recorder's 60.
    cam.netRate = file.Int(section, "COMPRESS_RATE_NET", 0);
  }
  siteName_ = ReadText(file, ServerKey("DVR_NAME")).substr(0, 254);
  serverUse_ = ReadNumber(file, ServerKey("ServerUse"), &problems_);
  serverAddress_ = ReadText(file, ServerKey("ServerIP")).substr(0, 99);
  // Minutes to milliseconds: 1440 becomes 86400000. The product fits 32 bits up to 71582 minutes.
  serverCheckMs_ =
      static_cast<uint32_t>(ReadNumber(file, ServerKey("ServerIPCheckTime"), &problems_)) * 60000u;
  for (int i = 0; i < kPortCount; ++i) ports_[i] = ReadNumber(file, *kPortKeys[i], &problems_);
  idleExitMinutes_ = ReadNumber(file, ServerKey("RGATEKILL"), &problems_);
  modemSpeed_ = ReadNumber(file, ServerKey("ModemSpeed"), &problems_);
  // The notify settings take serverUse_ and ports 3 and 7 as arguments, and the fields below copy
  // further members, so this block has to stay after those reads.
  notify_ = ReadNotifySettings(file, serverUse_ != 0, ports_[3], ports_[7]);
  notify_.serverUse = serverUse_ != 0;
  notify_.serverAddress = serverAddress_;
  notify_.relayPort = ports_[5];
  notify_.siteName = siteName_;

  loginKey_ = static_cast<uint8_t>(ReadNumber(file, ServerKey("RemoteLoginKey"), &problems_));
  loginTimeoutMs_ = SecondsToMs(ReadNumber(file, ServerKey("RemoteLoginTimeout"), &problems_));
  idleTimeoutMs_ = SecondsToMs(ReadNumber(file, ServerKey("RemoteIdleTimeout"), &problems_));
  maxSessions_ = ReadNumber(file, ServerKey("RemoteMaxSessions"), &problems_);
  maxPerAddress_ = ReadNumber(file, ServerKey("RemoteMaxPerAddress"), &problems_);
  return true;
}

int CNetSettings::GetPort(int index) const {
  return index >= 0 && index < kPortCount ? ports_[index] : 0;
}

// The pointer refers into cameras_, so a later Load changes what it shows; null means that the
// index is negative or not below the camera count.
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

// With cameras 0 and 2 named Gate and Yard, camera 0 gives "00Gate" and camera -1 gives
// "00Gate|02Yard|". The numbers are the indexes from 0, not the section numbers, and unnamed
// cameras leave gaps in them.
std::string CNetSettings::BuildCameraNameList(int camera) const {
  auto entry = [this](int i) {
    char number[16];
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
