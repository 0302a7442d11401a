/*
 * Loads the settings file into records the store owns, hands those records out and writes a few
 * settings back. Load fills the system record first, because its channel count and overlay setting
 * steer the sound, camera and sensor loads that follow. Getters of single values answer from the
 * system record, or from the file while there is none. Numbers read through the store's own helper
 * also leave a note of what was wrong with them. The save methods write to the file and leave the
 * loaded records as they are.
 */
#include "common/config/config_store.h"

#include <algorithm>
#include <cstring>

#include "common/config/system_section.h"
#include "platform/win/paths.h"

namespace dvr::config {
namespace {

constexpr std::string_view S = kSystemSection;

}  // namespace

// The empty path marks that no file has been chosen yet; Load tests for it and then falls back to
// kConfigFileName.
CConfigStore::CConfigStore() : file_(std::filesystem::path()) {}
CConfigStore::~CConfigStore() = default;

void CConfigStore::SetFilePath(std::string_view name) {
  std::filesystem::path path(name);
  file_ = ConfigFile(path.has_parent_path() ? path : win::WindowsDirectory() / path);
}

// The order counts. LoadSound must come before the cameras, since LoadCamera checks each audio
// channel against the sound record, and after a reload it would otherwise use the previous one.
void CConfigStore::Load() {
  if (file_.path().empty()) SetFilePath(kConfigFileName);
  if (std::filesystem::exists(file_.path())) RestrictToOwner(file_.path());
  LoadSystem();
  int channels = system_->channelCount;
  LoadSound(channels);
  for (int i = 0; i < channels; ++i) LoadCamera(i, system_->overlayBoard);
  for (int i = 0; i < kMaxSensors; ++i) LoadSensor(channels, i);
}

void CConfigStore::LoadSystem() {
  if (!system_) system_ = std::make_unique<tagSYSTEM_CONFIG>();
  tagSYSTEM_CONFIG& s = *system_;
  // Cleared here and not in Load, so a direct LoadSystem call starts a fresh list as well. The
  // sound, camera and sensor loads that follow add to the same list.
  problems_.Reset(file_.path());
  NoteFileProblems(file_, problems_);
  s.state = 0;
  // The resolution list of the video standard fills what it gives of these.
  std::fill(std::begin(s.enableResolutions), std::end(s.enableResolutions), -1);
  // Each row is tested against the record as filled so far, so a condition on another setting sees
  // the new value only if that setting's row comes earlier in the table.
  for (const SystemKey& row : kSystemKeys)
    if (RowApplies(row, s)) LoadRow(file_, row, s, &problems_);
  // The action records follow the table because their enable values, such as dateWarningEvent, are
  // read by it.
  if (!s.diskActions) s.diskActions = std::make_unique<tagEVENT_ACTION>();
  LoadEventAction(EK_DISK, 0, s.diskActions.get(), s.dateWarningEvent);
  if (!s.startupActions) s.startupActions = std::make_unique<tagEVENT_ACTION>();
  LoadEventAction(EK_STARTUP, 0, s.startupActions.get(), s.startupEvent);
  LoadEventAction(EK_DISK_WARNING, 0, &s.diskWarningActions, s.diskWarningEvent);
  // Every load starts the EK_POS actions anew and drops what SetSpareAction had stored.
  ResetSpareAction();
}

void CConfigStore::LoadSound(int channelCount) {
  if (!sound_) sound_ = std::make_unique<tagSOUND_CONFIG>();
  sound_->soundUse = ReadSoundUse(file_);
  // Kept with the sound record so that LoadCamera can find the limit for audio channels without
  // reading the file again.
  sound_->channelCount = channelCount;
  sound_->soundVolume = Int(S, "SoundVolume", 255);
}

void CConfigStore::ReadString(std::string_view section, std::string_view key,
                              std::string_view defaultValue, std::span<char> buffer) const {
  file_.StringInto(buffer, section, key, defaultValue);
}

bool CConfigStore::WriteInt(std::string_view section, std::string_view key, int value) const {
  return file_.WriteInt(section, key, value);
}

int CConfigStore::Number(std::string_view section, const SystemKey& row) {
  return ReadNumberIn(file_, section, row, &problems_);
}
int CConfigStore::Int(std::string_view section, std::string_view key, int fallback) {
  return Number(section, keys::Int(key, fallback));
}
uint8_t CConfigStore::Byte(std::string_view section, std::string_view key, int fallback) {
  return static_cast<uint8_t>(Number(section, keys::Byte(key, fallback)));
}

int CConfigStore::LoadedChannelCount() const { return system_ ? system_->channelCount : 0; }

// Any index below kMaxCameras is accepted, even beyond the loaded channel count; such a record
// exists but Load has not filled it.
tagCAMERA_CONFIG* CConfigStore::GetCameraRecord(int camera) {
  if (!cameras_ || camera < 0 || camera >= kMaxCameras) return nullptr;
  return &(*cameras_)[camera];
}

const tagMAIL_SETTINGS* CConfigStore::GetMailSettings() const {
  return system_ && system_->useEmail != 0 ? &system_->mail : nullptr;
}

// Camera kinds need an index below the loaded channel count and sensor kinds one below
// kMaxSensors, while the other kinds ignore the index. The result can be null for a valid index
// too, when that record's actions have not been created yet. The store keeps ownership.
tagEVENT_ACTION* CConfigStore::GetActionRecord(int kind, int index) {
  if (!system_) return nullptr;
  bool cameraIndex = index >= 0 && index < LoadedChannelCount() && cameras_;
  switch (kind) {
    case EK_MOTION: return cameraIndex ? (*cameras_)[index].motionActions.get() : nullptr;
    case EK_SENSOR:
      return sensors_ && index >= 0 && index < kMaxSensors ? (*sensors_)[index].actions.get()
                                                            : nullptr;
    case EK_POS: return spare_.get();
    case EK_DISK: return system_->diskActions.get();
    case EK_LOSS: return cameraIndex ? (*cameras_)[index].lossActions.get() : nullptr;
    case EK_STARTUP: return system_->startupActions.get();
    case EK_CAMERA_MOVE: return cameraIndex ? (*cameras_)[index].moveActions.get() : nullptr;
    case EK_DISK_WARNING: return &system_->diskWarningActions;
    default: return nullptr;
  }
}

// This and the following getters read through file_ while no system record exists, and its path
// stays empty until SetFilePath or Load sets it.
int CConfigStore::GetBoardType() const {
  return system_ ? system_->boardType : ReadBoardType(file_);
}
int CConfigStore::GetImageFormat() const {
  return system_ ? system_->imageFormat : ReadImageFormat(file_);
}
int CConfigStore::GetChannelCount() const {
  return system_ ? system_->channelCount : ReadChannelCount(file_);
}
int CConfigStore::GetSensorCount() const {
  return system_ ? system_->sensorCount : ReadSensorCount(file_);
}
int CConfigStore::GetRelayCount(int which) const {
  if (!system_) return ReadRelayCount(file_, which);
  switch (which) {
    // The sum is capped at kMaxRelays, so it can be lower than the counts given for 1 and 2
    // together.
    case 0: return std::min(system_->relayCount + system_->relayExCount, kMaxRelays);
    case 1: return system_->relayCount;
    case 2: return system_->relayExCount;
    default: return 0;
  }
}
bool CConfigStore::IsEmailUsed() const {
  return system_ ? system_->useEmail != 0 : ReadEmailUsed(file_);
}
int CConfigStore::GetAllUser() const { return system_ ? system_->allUser : ReadAllUser(file_); }

// A nonzero overlay selects the separate OV keys. The normal set has two saturation keys, and both
// receive the one value given. Values are cut to their low byte, so 256 is stored as 0. Later
// loads read these keys in LoadCamera.
void CConfigStore::SaveCameraColor(int camera, int brightness, int contrast, int saturation,
                                   int hue, int overlay) {
  if (camera < 0 || camera >= kMaxCameras) return;
  std::string section = Indexed("Camera", camera + 1);
  if (overlay == 0) {
    file_.WriteInt(section, "Bright", brightness & 255);
    file_.WriteInt(section, "Contrast", contrast & 255);
    file_.WriteInt(section, "Hue", hue & 255);
    file_.WriteInt(section, "SaturationU", saturation & 255);
    file_.WriteInt(section, "SaturationV", saturation & 255);
  } else {
    file_.WriteInt(section, "BrightOV", brightness & 255);
    file_.WriteInt(section, "ContrastOV", contrast & 255);
    file_.WriteInt(section, "HueOV", hue & 255);
    file_.WriteInt(section, "SaturationOV", saturation & 255);
  }
}

void CConfigStore::SaveDateWarningStart(const std::tm& localTime) {
  if (!system_ || system_->dateWarningUse == 0) return;
  // std::tm counts years from 1900 and months from 0, so tm_year 100 and tm_mon 0 are written as
  // "2000, 1, ...". The blanks after the commas do no harm to ScanIntList.
  file_.WriteString(S, "DATEWARNING_STARTDATE",
                    std::to_string(localTime.tm_year + 1900) + ", " +
                        std::to_string(localTime.tm_mon + 1) + ", " +
                        std::to_string(localTime.tm_mday));
}

// The result tells whether the camera index was in range: 1 if so, 0 if nothing was attempted.
int CConfigStore::SaveWebPtType(int camera, int value) {
  if (camera < 0 || camera >= kMaxCameras) return 0;
  file_.WriteInt(Indexed("Camera", camera + 1), "Web_PT_TYPE", value);
  return 1;
}

// The five parts are allocated at once, so code that fills the point-of-sale actions finds them
// present.
void CConfigStore::ResetSpareAction() {
  spare_ = std::make_unique<tagEVENT_ACTION>();
  spare_->alarm = std::make_unique<tagACTION_ALARM>();
  spare_->relay = std::make_unique<tagACTION_RELAY>();
  spare_->mail = std::make_unique<tagACTION_MAIL>();
  spare_->phone = std::make_unique<tagACTION_PHONE>();
  spare_->preset = std::make_unique<tagACTION_PRESET>();
}

// Copies into the existing record, so a pointer from GetActionRecord(EK_POS) survives this call.
// The caller's record stays its own.
void CConfigStore::SetSpareAction(const tagEVENT_ACTION& record) {
  if (!spare_) spare_ = std::make_unique<tagEVENT_ACTION>();
  spare_->CopyFrom(record);
}

}  // namespace dvr::config
