#pragma once
// The system record: section System of halvane.dat as the recorder loads it.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "common/config/event_action.h"

namespace dvr::config {

#pragma pack(push, 1)
// The e-mail account; copied whole to the head of every e-mail job sent to
// the notifier, so its layout is fixed.
struct tagMAIL_SETTINGS {
  int32_t sendMode;        // SendMode
  char smtpServer[50];     // SMTPServer
  char toAddress[255];     // ToAddressEx, ";"-separated recipients
  char fromAddress[50];    // FromAddressEx
  char senderName[50];     // DVR_NAME, default "DVR"
  char account[50];        // Set1
  char password[21];       // Set2
};
#pragma pack(pop)
static_assert(sizeof(tagMAIL_SETTINGS) == 480);
static_assert(offsetof(tagMAIL_SETTINGS, toAddress) == 54);
static_assert(offsetof(tagMAIL_SETTINGS, fromAddress) == 309);
static_assert(offsetof(tagMAIL_SETTINGS, account) == 409);
static_assert(offsetof(tagMAIL_SETTINGS, password) == 459);

// Positions in tagSYSTEM_CONFIG::logOption (the file lists them in another
// order: system, motion, sensor and relay, user, disk, video loss, other).
enum LogKindSlot : int {
  LOG_MOTION = 0,
  LOG_SENSOR = 1,
  LOG_USER = 2,
  LOG_SYSTEM = 3,
  LOG_DISK = 4,
  LOG_LOSS = 5,
  LOG_OTHER = 6,
};

// One automatic shutdown time; day 1 is Sunday .. 7 Saturday, 0 unused.
struct tagSHUTDOWN_TIME {
  int32_t day = 0, hour = 0, minute = 0;
};

struct tagSYSTEM_CONFIG {
  uint8_t killForSetup = 0;         // KILL_FOR_SETUP
  uint8_t cctvType = 0;             // CCTV_TYPE
  int32_t overlayBoard = 0;         // BD_OVERLAY
  int32_t boardType = 0;            // BD_TYPE
  int32_t imageFormat = 0;          // IMAGE_FORMAT
  int32_t videoStandard = 0;        // VideoSort: 0 NTSC, other PAL
  int32_t sensorCount = 0;          // SensorCount, at most 32
  int32_t relayCount = 0;           // RelayCount, at most 16
  int32_t relayExCount = 0;         // RelayExCount, at most 16
  char location[50] = {};           // DVR_Location
  char name[50] = {};               // DVR_NAME
  uint8_t dateMode = 0;             // DATE_MODE
  uint8_t channelCount = 0;         // BD_CHANNEL, 1 to 32
  int32_t logoffTime = 0;           // Logoff_time
  int32_t initialSplit = 0;         // INIT_SCR, 8 becomes 9
  int32_t fullScreenMode = 0;       // FULL_SCREEN_Mode
  int32_t state = 0;                // no key; 0 after every load
  int32_t watchdogUse = 0;          // WatchDog_USE
  int32_t watchdogTime = 0;         // WatchDog_Time
  int32_t watchdogOption = 0;       // WatchDog_Option
  int32_t watchdogBell = 0;         // WatchDog_Bell
  int32_t winKeyLock = 0;           // WinKeyLock
  int32_t autoShutDown = 0;         // AutoShutDown
  int32_t spotOutMode = 0;          // OutCCTVMode
  int32_t spotOutInterval = 0;      // OutCCTVInterval
  int32_t screenAutoChange = 0;     // SCR_AutoChange
  int32_t remoteNetUse = 0;         // RemoteNetUse
  char mainCode[20] = {};           // MainCode
  int32_t notifyUse = 0;            // NotifyUSE
  int32_t notifyMethod = 0;         // NotifyMethod, above 1 stored less 1
  char rasUser[30] = {};            // RasUser
  char rasPassword[30] = {};        // RasPwd (protected in the file, clear here)
  char notifyIp[100] = {};          // NotifyIP
  int32_t serverUse = 0;            // ServerUse
  char serverIp[100] = {};          // ServerIP
  int32_t serverIpCheckTime = 0;    // ServerIPCheckTime
  int32_t logOption[7] = {};        // LogOption, LogKindSlot order
  int32_t useEmail = 0;             // UseEmail
  tagMAIL_SETTINGS mail = {};       // read only while UseEmail is not 0
  int32_t sharpness = 0;            // Sharpness
  int32_t diskWarningUse = 0;       // DiskWarning_Use
  int32_t diskWarningValue = 0;     // DiskWarning_Value
  int32_t diskWarningOption = 0;    // DiskWarning_Option
  int32_t diskWarningSave = 0;      // DiskWarning_Save
  int32_t dateWarningUse = 0;       // DATEWARNING_USE
  int32_t dateWarningStart[3] = {}; // DATEWARNING_STARTDATE: year, month, day
  int32_t dateWarningTime[2] = {};  // DATEWARNING_TIME: hour, minute
  int32_t dateWarningTerm = 0;      // DATEWARNING_TERM
  int32_t dateWarningEvent = 0;     // DATEWARNING_Event
  std::unique_ptr<tagEVENT_ACTION> diskActions;  // EVENT_DISK
  char logFile[260] = {};           // LogFile
  char cdBurn[260] = {};            // CDBURN
  int32_t frameCount = 0;           // FrameCount
  tagSHUTDOWN_TIME autoShutDownTime[7] = {};  // AutoShutDown_Time, slot day-1
  int32_t keyOnly = 0;              // KeyOnly
  int32_t keyInterval = 0;          // KeyInterval
  int32_t reserved = 0;             // Reserved
  int32_t soundTime = 0;            // SoundTime
  char motion1[20] = {};            // MOTION1
  char motion2[20] = {};            // MOTION2
  int32_t enableSplits[10] = {};    // EnableSplits
  int32_t enableResolutions[5] = {};        // EnableResolutions1 / 2
  int32_t enableResolutionStrings[5] = {};  // EnableResolutionStrings1 / 2
  int32_t logSize = 0;              // LOGSIZE
  char logUser[50] = {};            // LOGUSER
  char logPassword[50] = {};        // LOGPW (protected in the file, clear here)
  char logName[50] = {};            // LOGNAME
  char logServer[50] = {};          // LOGSERVER
  int32_t logMode = 0;              // LOGMODE
  int32_t speakOut = 0;             // SPEAKOUT
  int32_t relayAuth = 0;            // RelayAuth: the relay buttons need the control right
  int32_t startupEvent = 0;         // Startup_Event
  std::unique_ptr<tagEVENT_ACTION> startupActions;  // EVENT_STARTUP
  int32_t externalPort = 0;         // ExternalPort
  uint8_t reservedBytes[5] = {};    // Reserved1 .. Reserved5
  int32_t hybridUse = 0;            // Hybrid_Use
  int32_t diskWarningEvent = 0;     // DiskWarningEvent
  tagEVENT_ACTION diskWarningActions;  // EVENT_DISK_WARNING
  int32_t allUser = 0;              // AllUser of section SYSTEM
};

struct tagSOUND_CONFIG {
  int32_t soundUse = 0;      // SoundUse
  int32_t channelCount = 0;  // BD_CHANNEL at load time
  int32_t soundVolume = 0;   // SoundVolume
};

}  // namespace dvr::config
