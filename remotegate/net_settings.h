#pragma once
// The network server's settings: its keys of halvane.dat, read once at
// start, and the questions the request handlers ask about them, among them
// the remote login check against the user store.

#include <atomic>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/config/setting_problems.h"
#include "common/records/main_port.h"
#include "remotegate/notify_settings.h"

namespace rgate {

// One camera as the network server sees it (section "CAMERA%d").
struct tagNETCAMERA {
  int32_t inUse = 0;  // "USE", forced to 0 for "TYPE" 4
  char name[50] = {};
  int32_t storeOnlyNetwork = 0;  // "StoreImageOnlyNetwork"
  int32_t sendMode = 0;          // "COMPRESS_SENDMODE"
  int32_t netRate = 0;           // "COMPRESS_RATE_NET"
};

inline constexpr int kMaxCameras = 32;
inline constexpr int kPortCount = 9;


// What a granted remote login gives.
struct LoginGrant {
  std::string rights;             // the user's rights field
  uint8_t cameraFlags[kMaxCameras] = {};  // 1: the client may see the camera
  uint32_t timeLimitMs = 0;       // 0: none
};

class CNetSettings {
 public:
  explicit CNetSettings(std::filesystem::path configFile);
  virtual ~CNetSettings() = default;
  CNetSettings(const CNetSettings&) = delete;
  CNetSettings& operator=(const CNetSettings&) = delete;

  // True when remote access is on ("RemoteNetUse"); with it off nothing but
  // that key is read.
  bool Load();
  // What the last Load found wrong in the file, each with what was used.
  const dvr::config::SettingProblems& Problems() const { return problems_; }

  const std::filesystem::path& ConfigFile() const { return configFile_; }
  int GetPort(int index) const;  // NETPORT1..9 for 0..8, else 0
  int GetCameraCount() const { return cameraCount_; }
  int IsCameraInUse(int camera) const;
  int IsStoreOnlyNetwork(int camera) const;
  bool IsSoundUse() const { return soundUse_ != 0; }
  bool IsServerUse() const { return serverUse_ != 0; }
  const std::string& GetServerAddress() const { return serverAddress_; }
  uint32_t GetServerCheckInterval() const { return serverCheckMs_; }
  int GetIdleExitMinutes() const { return idleExitMinutes_; }
  int GetModemSpeed() const { return modemSpeed_; }  // "ModemSpeed": the live bandwidth code
  const NotifySettings& GetNotify() const { return notify_; }

  // The camera's current picture from the shared feed: its length, with
  // its size, pixel format and text length (through *textSize, the text
  // buffer's capacity on entry); 0 for a camera beyond the camera count, not
  // in use or stored for the network only, a failed read or video loss.
  int ReadLiveImage(int camera, void* image, uint32_t imageSize, int* width, int* height,
                    int* pixelFormat, void* text, uint32_t* textSize) const;

  // The sensor and relay states of the shared feed as masks (bit i: state
  // i is on); false when they cannot be read.
  bool ReadIOMasks(uint32_t* sensors, uint32_t* relays) const;
  // The speaker-out states of 16 channels, 1 on; all 0 when unreadable.
  void ReadSpeakerStates(uint8_t (&states)[16]) const;

  // Settings of ours that the protocol leaves open.
  uint8_t GetLoginKey() const { return loginKey_; }
  uint32_t GetLoginTimeoutMs() const { return loginTimeoutMs_; }
  uint32_t GetIdleTimeoutMs() const { return idleTimeoutMs_; }
  int GetMaxSessions() const { return maxSessions_; }
  int GetMaxSessionsPerAddress() const { return maxPerAddress_; }

  // The camera-name list: for one camera "%02d%s", empty when it has no name
  // or lies beyond the camera count; for camera < 0 every named camera as
  // "%02d%s|". At most 32 x 52 characters.
  std::string BuildCameraNameList(int camera) const;

  void SetLastEventTime(std::time_t t) { lastEventTime_ = t; }
  std::time_t GetLastEventTime() const { return lastEventTime_; }

  // Checks a remote login against the user store: the name and password
  // exactly, the remote-login right, and the event window of the account's
  // fifth field. Never says why it refused.
  bool CheckUserLogin(std::string_view name, std::string_view password, LoginGrant& grant) const;

 private:
  const tagNETCAMERA* Camera(int camera) const;

  std::filesystem::path configFile_;
  dvr::config::SettingProblems problems_;
  int cameraCount_ = 4;
  tagNETCAMERA cameras_[kMaxCameras] = {};
  int soundUse_ = 0;
  int serverUse_ = 0;
  std::string serverAddress_;
  std::string siteName_ = "DVR";
  uint32_t serverCheckMs_ = 1440u * 60000u;
  int ports_[kPortCount] = {};  // the defaults until Load
  int idleExitMinutes_ = 0;
  int modemSpeed_ = 0;
  NotifySettings notify_;
  uint8_t loginKey_ = kDefaultLoginKey;
  uint32_t loginTimeoutMs_ = 30000;
  uint32_t idleTimeoutMs_ = 0;
  int maxSessions_ = 256;
  int maxPerAddress_ = 64;
  std::atomic<std::time_t> lastEventTime_{0};
};

}  // namespace rgate
