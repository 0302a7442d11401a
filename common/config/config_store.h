#pragma once
// CConfigStore: halvane.dat loaded into the system record, the camera,
// pan/tilt and sensor records and the event-action records, and the current
// user account. Records are created by the first load and refilled in place
// by every later one, so pointers taken to them stay valid.

#include <array>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "common/config/camera_config.h"
#include "common/config/config_file.h"
#include "common/config/event_action.h"
#include "common/config/setting_problems.h"
#include "common/config/system_config.h"
#include "common/config/system_keys.h"
#include "common/config/user_account.h"

namespace dvr::config {

class CConfigStore {
 public:
  CConfigStore();
  virtual ~CConfigStore();
  CConfigStore(const CConfigStore&) = delete;
  CConfigStore& operator=(const CConfigStore&) = delete;

  // The file becomes the Windows directory's `name` (the core passes
  // "halvane.dat"). A path with a folder is taken as it stands.
  void SetFilePath(std::string_view name);
  const std::filesystem::path& FilePath() const { return file_.path(); }

  void Load();
  // Fills the system record from the table of system_keys.h; forgets the
  // problems of the last load and notes those of this one.
  void LoadSystem();
  void LoadSound(int channelCount);
  void LoadCamera(int camera, int overlayBoard);
  void LoadCameraExt(int camera, tagCAMERA_EXT* record);
  void LoadSensor(int channelCount, int sensor);
  void LoadEventAction(int kind, int index, tagEVENT_ACTION* record, int enable);
  static int ParseCameraList(int channelCount, std::string_view text, int32_t* flags);

  // The store's own reading and writing over the private-profile functions.
  void ReadString(std::string_view section, std::string_view key, std::string_view defaultValue,
                  std::span<char> buffer) const;
  bool WriteInt(std::string_view section, std::string_view key, int value) const;

  // What the last load found wrong in the file (values not numbers or
  // outside their limits, an unreadable file), each with what was used.
  const SettingProblems& Problems() const { return problems_; }

  // Null before the first load.
  const tagSYSTEM_CONFIG* GetSystemRecord() const { return system_.get(); }
  tagCAMERA_CONFIG* GetCameraRecords() { return cameras_ ? cameras_->data() : nullptr; }
  tagPTZ_CONFIG* GetPtzRecords() { return ptz_ ? ptz_->data() : nullptr; }
  tagSENSOR_CONFIG* GetSensorRecords() { return sensors_ ? sensors_->data() : nullptr; }
  const tagSOUND_CONFIG* GetSoundRecord() const { return sound_.get(); }
  tagCAMERA_CONFIG* GetCameraRecord(int camera);
  const tagMAIL_SETTINGS* GetMailSettings() const;
  tagEVENT_ACTION* GetActionRecord(int kind, int index);

  // Loaded values, or the file's before the first load.
  int GetBoardType() const;
  int GetImageFormat() const;
  int GetChannelCount() const;
  int GetSensorCount() const;
  int GetRelayCount(int which) const;
  bool IsEmailUsed() const;
  int GetAllUser() const;

  // Writes of the recorder.
  void SaveCameraColor(int camera, int brightness, int contrast, int saturation, int hue,
                       int overlay);
  void SaveDateWarningStart(const std::tm& localTime);
  int SaveWebPtType(int camera, int value);

  // Network cameras.
  int GetCameraExt(int camera, tagCAMERA_EXT* buffer) const;
  bool HasHybridCameras() const;
  void ClearCameraTypes();

  // The current user account. The user store is the one AllUser names.
  // SetUserRecord clears the account before it loads one, so a logout
  // without a default user, or a record without a camera mask, keeps nothing
  // of the previous operator.
  std::string GetDefaultUserRecord() const;
  void SetUserRecord(bool useGiven, std::string_view record, int cameraCount);
  int HasRights(int bits, bool all) const;
  int GetUserName(std::string& name) const;
  void GetCameraFlags(int32_t* flags, int n) const;
  uint32_t GetCameraMask() const;
  const tagUSERACCOUNT* GetUserAccount() const { return account_.get(); }

  // The point-of-sale event's actions.
  void ResetSpareAction();
  void SetSpareAction(const tagEVENT_ACTION& record);

 private:
  int LoadedChannelCount() const;
  // Numbers of any section, read as ReadNumberIn reads them: a value that is
  // not a number or lies outside the row's limit goes into the problems.
  int Number(std::string_view section, const SystemKey& row);
  int Int(std::string_view section, std::string_view key, int fallback);
  uint8_t Byte(std::string_view section, std::string_view key, int fallback);

  ConfigFile file_;
  SettingProblems problems_;
  std::unique_ptr<tagSYSTEM_CONFIG> system_;
  std::unique_ptr<std::array<tagCAMERA_CONFIG, kMaxCameras + 1>> cameras_;
  std::unique_ptr<std::array<tagSENSOR_CONFIG, kMaxSensors>> sensors_;
  std::unique_ptr<std::array<tagPTZ_CONFIG, kMaxCameras + 1>> ptz_;
  std::unique_ptr<tagSOUND_CONFIG> sound_;
  std::unique_ptr<tagUSERACCOUNT> account_;
  std::unique_ptr<tagEVENT_ACTION> spare_;
};

}  // namespace dvr::config
