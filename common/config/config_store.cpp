#include "common/config/config_store.h"

#include <algorithm>
#include <cstring>

#include "common/config/system_section.h"
#include "platform/win/paths.h"

namespace dvr::config {
namespace {

constexpr std::string_view S = kSystemSection;
constexpr std::string_view kDefaultSender = "dvr@localhost";

}  // namespace

CConfigStore::CConfigStore() : file_(std::filesystem::path()) {}
CConfigStore::~CConfigStore() = default;

void CConfigStore::SetFilePath(std::string_view name) {
  std::filesystem::path path(name);
  file_ = ConfigFile(path.has_parent_path() ? path : win::WindowsDirectory() / path);
}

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
  s.killForSetup = file_.Byte(S, "KILL_FOR_SETUP", 0);
  s.cctvType = file_.Byte(S, "CCTV_TYPE", 0);
  s.overlayBoard = file_.Int(S, "BD_OVERLAY", 0);
  s.boardType = ReadBoardType(file_);
  s.imageFormat = ReadImageFormat(file_);
  s.videoStandard = file_.Int(S, "VideoSort", 0);
  s.sensorCount = ReadSensorCount(file_);
  s.relayCount = ReadRelayCount(file_, 1);
  s.relayExCount = ReadRelayCount(file_, 2);
  file_.StringInto(s.location, S, "DVR_Location");
  CopyField(s.name, ReadRecorderName(file_));
  s.dateMode = file_.Byte(S, "DATE_MODE", 1);
  s.channelCount = static_cast<uint8_t>(ReadChannelCount(file_));
  s.logoffTime = file_.Int(S, "Logoff_time", 10);
  s.initialSplit = file_.Int(S, "INIT_SCR", 4);
  if (s.initialSplit == 8) s.initialSplit = 9;  // there is no layout of 8 views
  s.fullScreenMode = file_.Int(S, "FULL_SCREEN_Mode", 0);
  s.state = 0;
  s.watchdogUse = file_.Int(S, "WatchDog_USE", 0);
  s.watchdogTime = file_.Int(S, "WatchDog_Time", 60);
  s.watchdogOption = file_.Int(S, "WatchDog_Option", 0);
  s.watchdogBell = file_.Int(S, "WatchDog_Bell", 1);
  s.winKeyLock = file_.Int(S, "WinKeyLock", 0);
  s.autoShutDown = file_.Int(S, "AutoShutDown", 0);
  s.spotOutMode = file_.Int(S, "OutCCTVMode", 0);
  s.spotOutInterval = file_.Int(S, "OutCCTVInterval", 3);
  s.screenAutoChange = file_.Int(S, "SCR_AutoChange", 2);
  s.remoteNetUse = ReadRemoteNetUse(file_);
  file_.StringInto(s.mainCode, S, "MainCode");
  s.notifyUse = file_.Int(S, "NotifyUSE", 0);
  s.notifyMethod = file_.Int(S, "NotifyMethod", 0);
  if (s.notifyMethod > 1) --s.notifyMethod;
  file_.StringInto(s.rasUser, S, "RasUser");
  CopyField(s.rasPassword, ReadPassword(file_, S, "RasPwd"));
  file_.StringInto(s.notifyIp, S, "NotifyIP");
  s.serverUse = file_.Int(S, "ServerUse", 0);
  file_.StringInto(s.serverIp, S, "ServerIP");
  s.serverIpCheckTime = file_.Int(S, "ServerIPCheckTime", 0);
  LoadAutoShutDown();
  LoadLogOption();
  s.useEmail = file_.Int(S, "UseEmail", 0);
  if (s.useEmail != 0) LoadMail();
  s.sharpness = file_.Int(S, "Sharpness", 8);
  s.diskWarningUse = file_.Int(S, "DiskWarning_Use", 0);
  s.diskWarningValue = file_.Int(S, "DiskWarning_Value", 0);
  s.diskWarningOption = file_.Int(S, "DiskWarning_Option", 0);
  s.diskWarningSave = file_.Int(S, "DiskWarning_Save", 1);
  s.dateWarningUse = file_.Int(S, "DATEWARNING_USE", 0);
  file_.List(S, "DATEWARNING_STARTDATE", "0, 0, 0", s.dateWarningStart);
  file_.List(S, "DATEWARNING_TIME", "0, 0", s.dateWarningTime);
  s.dateWarningTerm = file_.Int(S, "DATEWARNING_TERM", 0);
  if (!s.diskActions) s.diskActions = std::make_unique<tagEVENT_ACTION>();
  s.dateWarningEvent = file_.Int(S, "DATEWARNING_Event", 0);
  LoadEventAction(EK_DISK, 0, s.diskActions.get(), s.dateWarningEvent);
  CopyField(s.logFile, ReadLogFile(file_));
  file_.StringInto(s.cdBurn, S, "CDBURN");
  s.frameCount = file_.Int(S, "FrameCount", 0);
  s.keyOnly = file_.Int(S, "KeyOnly", 0);
  s.keyInterval = file_.Int(S, "KeyInterval", 4);
  s.reserved = file_.Int(S, "Reserved", 0);
  s.soundTime = file_.Int(S, "SoundTime", 10000);
  file_.StringInto(s.motion1, S, "MOTION1", "0,0,0");
  file_.StringInto(s.motion2, S, "MOTION2", "0,0,0");
  file_.List(S, "EnableSplits", "1,4,6,9,10,16,33", s.enableSplits);
  std::fill(std::begin(s.enableResolutions), std::end(s.enableResolutions), -1);
  bool ntsc = s.videoStandard == 0;
  file_.List(S, ntsc ? "EnableResolutions1" : "EnableResolutions2", ntsc ? "0,2,4" : "1,3,5",
             s.enableResolutions);
  file_.List(S, ntsc ? "EnableResolutionStrings1" : "EnableResolutionStrings2", "0,0,0",
             s.enableResolutionStrings);
  s.logSize = file_.Int(S, "LOGSIZE", 5000000);
  s.logMode = file_.Int(S, "LOGMODE", 0);
  file_.StringInto(s.logUser, S, "LOGUSER");
  CopyField(s.logPassword, ReadPassword(file_, S, "LOGPW"));
  file_.StringInto(s.logName, S, "LOGNAME");
  file_.StringInto(s.logServer, S, "LOGSERVER");
  s.speakOut = file_.Int(S, "SPEAKOUT", 0);
  if (!s.startupActions) s.startupActions = std::make_unique<tagEVENT_ACTION>();
  s.startupEvent = file_.Int(S, "Startup_Event", 0);
  LoadEventAction(EK_STARTUP, 0, s.startupActions.get(), s.startupEvent);
  s.externalPort = file_.Int(S, "ExternalPort", 0);
  for (int i = 0; i < 5; ++i) s.reservedBytes[i] = file_.Byte(S, Indexed("Reserved", i + 1), 0);
  s.hybridUse = file_.Int(S, "Hybrid_Use", 0);
  s.diskWarningEvent = file_.Int(S, "DiskWarningEvent", 0);
  LoadEventAction(EK_DISK_WARNING, 0, &s.diskWarningActions, s.diskWarningEvent);
  s.allUser = ReadAllUser(file_);
  ResetSpareAction();
}

// Up to seven {day, hour, minute} triples; the walk ends at the first day 0,
// a day outside 1..7 is skipped, day d fills slot d-1.
void CConfigStore::LoadAutoShutDown() {
  tagSYSTEM_CONFIG& s = *system_;
  std::fill(std::begin(s.autoShutDownTime), std::end(s.autoShutDownTime), tagSHUTDOWN_TIME{});
  if (s.autoShutDown == 0) return;
  std::string text = file_.String(S, "AutoShutDown_Time");
  if (text.empty()) return;
  int32_t items[21] = {};
  int count = ScanIntList(text, items);
  for (int t = 0; t < 7 && 3 * t < count; ++t) {
    const int32_t* triple = &items[3 * t];
    if (triple[0] == 0) break;
    if (triple[0] >= 1 && triple[0] <= 7)
      s.autoShutDownTime[triple[0] - 1] = {triple[0], triple[1], triple[2]};
  }
}

// The file lists the flags as system, motion, sensor, user, disk, loss, other.
void CConfigStore::LoadLogOption() {
  static constexpr int kTextOrder[7] = {LOG_SYSTEM, LOG_MOTION, LOG_SENSOR, LOG_USER,
                                        LOG_DISK,   LOG_LOSS,   LOG_OTHER};
  tagSYSTEM_CONFIG& s = *system_;
  int32_t flags[7];
  for (int i = 0; i < 7; ++i) flags[i] = s.logOption[kTextOrder[i]];
  file_.List(S, "LogOption", "1,1,1,1,1,1,0", flags);
  for (int i = 0; i < 7; ++i) s.logOption[kTextOrder[i]] = flags[i];
}

void CConfigStore::LoadMail() {
  tagMAIL_SETTINGS& m = system_->mail;
  m.sendMode = file_.Int(S, "SendMode", 0);
  file_.StringInto(m.smtpServer, S, "SMTPServer");
  file_.StringInto(m.fromAddress, S, "FromAddressEx", kDefaultSender);
  file_.StringInto(m.senderName, S, "DVR_NAME", "DVR");
  CopyField(m.account, ReadMailSecret(file_, "Set1"));
  CopyField(m.password, ReadMailSecret(file_, "Set2"));
  // An emptied recipient list clears the old recipients.
  file_.StringInto(m.toAddress, S, "ToAddressEx");
}

void CConfigStore::LoadSound(int channelCount) {
  if (!sound_) sound_ = std::make_unique<tagSOUND_CONFIG>();
  sound_->soundUse = ReadSoundUse(file_);
  sound_->channelCount = channelCount;
  sound_->soundVolume = file_.Int(S, "SoundVolume", 255);
}

void CConfigStore::ReadString(std::string_view section, std::string_view key,
                              std::string_view defaultValue, std::span<char> buffer) const {
  file_.StringInto(buffer, section, key, defaultValue);
}

bool CConfigStore::WriteInt(std::string_view section, std::string_view key, int value) const {
  return file_.WriteInt(section, key, value);
}

int CConfigStore::LoadedChannelCount() const { return system_ ? system_->channelCount : 0; }

tagCAMERA_CONFIG* CConfigStore::GetCameraRecord(int camera) {
  if (!cameras_ || camera < 0 || camera >= kMaxCameras) return nullptr;
  return &(*cameras_)[camera];
}

const tagMAIL_SETTINGS* CConfigStore::GetMailSettings() const {
  return system_ && system_->useEmail != 0 ? &system_->mail : nullptr;
}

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
  file_.WriteString(S, "DATEWARNING_STARTDATE",
                    std::to_string(localTime.tm_year + 1900) + ", " +
                        std::to_string(localTime.tm_mon + 1) + ", " +
                        std::to_string(localTime.tm_mday));
}

int CConfigStore::SaveWebPtType(int camera, int value) {
  if (camera < 0 || camera >= kMaxCameras) return 0;
  file_.WriteInt(Indexed("Camera", camera + 1), "Web_PT_TYPE", value);
  return 1;
}

void CConfigStore::ResetSpareAction() {
  spare_ = std::make_unique<tagEVENT_ACTION>();
  spare_->alarm = std::make_unique<tagACTION_ALARM>();
  spare_->relay = std::make_unique<tagACTION_RELAY>();
  spare_->mail = std::make_unique<tagACTION_MAIL>();
  spare_->phone = std::make_unique<tagACTION_PHONE>();
  spare_->preset = std::make_unique<tagACTION_PRESET>();
}

void CConfigStore::SetSpareAction(const tagEVENT_ACTION& record) {
  if (!spare_) spare_ = std::make_unique<tagEVENT_ACTION>();
  spare_->CopyFrom(record);
}

}  // namespace dvr::config
