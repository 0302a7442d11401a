#pragma once
// The records and window messages between the programs of the suite, for
// every sender and every receiver. A WM_COPYDATA record kind (dwData) is
// numbered per receiving window: the same number names different records
// for different receivers, so each receiver's kinds have a namespace of
// their own. Every record is packed and little-endian; a receiver ignores a
// record shorter than its layout.

#include <cstddef>
#include <cstdint>

#include "common/config/event_action.h"
#include "common/config/system_config.h"

namespace dvr::records {

inline constexpr const char* kServerTitle = "RemoteGate";
inline constexpr const char* kRecorderTitle = "Dvr";
inline constexpr const char* kSpotRouterTitle = "SpotRouter";
inline constexpr const char* kReplayTitle = "DVR Replay";

// Records the network server takes ("RemoteGate").
namespace to_server {
enum : uint32_t {
  CDS_AUDIO_IN = 0,       // a tagAUDIO_PACKET for the audio-port clients
  CDS_CAMERA_COLOR = 1,   // tagCAMERA_COLOR, the answer to a colour request
  CDS_IO_STATE = 5,       // a tagEVENT_NOTICE of kind 2 (relay changed)
  CDS_EVENT_NOTICE = 10,  // a tagEVENT_NOTICE
  CDS_POS_RECORD = 15,    // a tagPOS_CMS_RECORD from the collector
};
inline constexpr uint32_t kPosRecordBytes = 1316;
}  // namespace to_server

// The package extractor ("Unpacker"): either message closes it (once the
// player it started has ended); the command (WM_COMMAND, wParam) deletes
// its unpacked folder at once.
inline constexpr const char* kUnpackerTitle = "Unpacker";
inline constexpr uint32_t WM_UNPACKER_CLOSE = 0x400 + 1001;  // 2025
inline constexpr uint32_t kUnpackerDeleteFolderCommand = 32771;

// Records the program that dials and mails takes ("Notifier"), each with
// wParam the sender's window.
inline constexpr const char* kNotifierTitle = "Notifier";
namespace to_notifier {
enum : uint32_t { CDS_PHONE_NOTICE = 0, CDS_MAIL_NOTICE = 1 };
}

// The wall-display program ("WallDisplay") takes a tagPOPUP_NOTICE with
// dwData the camera.
inline constexpr const char* kWallDisplayTitle = "WallDisplay";

// Records the spot-monitor program takes ("SpotRouter").
namespace to_spot_router {
enum : uint32_t { CDS_EVENT_NOTICE = 10 };
}

// Records the playback program takes ("DVR Replay").
namespace to_replay {
enum : uint32_t { CDS_JUMP_TIME = 0 };  // the 16 characters of a jump text
inline constexpr size_t kJumpTextLength = 16;
}  // namespace to_replay

// Records the recorder takes ("Dvr"); all but the audio packet come from
// the network server alone.
namespace to_recorder {
enum : uint32_t {
  CDS_AUDIO = 0,                  // tagAUDIO_PACKET, below kMaxAudioBytes
  CDS_CAMERA_COLOR_REQUEST = 1,   // tagCAMERA_COLOR, the camera word only
  CDS_SET_CAMERA_COLOR = 2,       // tagCAMERA_COLOR
  CDS_PTZ = 3,                    // tagPTZ_COMMAND
  CDS_OUTPUT = 5,                 // tagOUTPUT_COMMAND of kind 1 (relay)
  CDS_CLIENT_LIST = 11,           // the connected clients' text; empty for none
  CDS_REMOTE_LOGIN = 12,          // "user,address" after a granted login
  CDS_REMOTE_COMMAND = 13,        // tagREMOTE_COMMAND, exactly its size
  CDS_ALARM_OUT = 15,             // tagOUTPUT_COMMAND of kind 3 (speaker-out)
  CDS_PTZ_PRESET = 22,            // tagPTZ_PRESET_COMMAND
};
// An audio packet of this size or more is dropped.
inline constexpr uint32_t kMaxAudioBytes = 5000;
}  // namespace to_recorder

// Private messages to the recorder's main window ("Dvr").
inline constexpr uint32_t WM_SEARCH_NOTICE = 0x4CA;       // wParam non-zero: hide the window
inline constexpr uint32_t WM_SAVE_LAYOUT = 0x600;
inline constexpr uint32_t WM_SYSTEM_SHUTDOWN = 0x7FA;     // wParam 0 reboot, else power off
inline constexpr uint32_t WM_REQUEST_RESTART = 0x7FE;     // wParam bits: 1 capture, 2 user
inline constexpr uint32_t WM_CHANNEL_COMMAND = 0x7FF;     // wParam channel, lParam 6..9
inline constexpr uint32_t WM_LOGIN_PROMPT = 0x801;
inline constexpr uint32_t WM_PTZ_RELEASE = 0x803;
inline constexpr uint32_t WM_SPLIT_CAMERA = 0x80C;        // wParam split 0..32, lParam camera
inline constexpr uint32_t WM_SELECT_CAMERA = 0xFB9;       // wParam camera
inline constexpr uint32_t WM_DWELL_CAMERA = 0xFBA;        // wParam camera, lParam seconds
inline constexpr uint32_t WM_POPUP_CAMERA = 0xFBB;        // wParam camera, lParam x | y << 16
inline constexpr uint32_t WM_HIGHLIGHT_CAMERA = 0xFBC;    // wParam camera, lParam seconds
inline constexpr uint32_t WM_QUICK_SEARCH = 0xFBD;        // also sent to "FastSeek": wParam camera
inline constexpr uint32_t WM_LIVE_SOUND = 0xFBF;          // wParam camera, lParam button state
inline constexpr uint32_t WM_EXIT_PROGRAM = 0xFC0;
inline constexpr uint32_t WM_RELOAD_CAPTURE_SETTINGS = 0x22AC;

// The backup program's main window ("Vardo Backup"): WM_ARCHIVER_QUERY
// answers its state (common/records/backup_state.h: 1 idle, 3 during a job).
inline constexpr char kArchiverWindowTitle[] = "Vardo Backup";
inline constexpr uint32_t WM_ARCHIVER_QUERY = 0x464;

// The recorder's messages to itself; never taken from another program.
inline constexpr uint32_t WM_CAMERA_COLOR_REQUEST = 0x7FC;  // wParam camera
inline constexpr uint32_t WM_TEXT_LINK = 0x80B;             // lParam tagTEXT_LINK_RECORD*

#pragma pack(push, 1)

// An event notice to the network server and the spot-monitor program
// (zero-filled before use).
struct tagEVENT_NOTICE {
  int32_t kind = 0;         // the event kind; 2 relay changed, 7 speaker-out output changed
  uint32_t cameraMask = 0;  // 0 for kinds 2 and 7
  int32_t index = 0;        // sensor, relay or output number; -1 for camera events
  int32_t extra = 0;        // 1: raised; kinds 2 and 7: the new value
  uint8_t sensorStates[32] = {};
  uint8_t relayStates[16] = {};
};
static_assert(sizeof(tagEVENT_NOTICE) == 64);
static_assert(offsetof(tagEVENT_NOTICE, sensorStates) == 16);
static_assert(offsetof(tagEVENT_NOTICE, relayStates) == 48);

// A colour request needs only the camera word; a reply and a set carry all.
struct tagCAMERA_COLOR {
  uint32_t camera = 0;
  uint8_t brightness = 0;
  uint8_t contrast = 0;
  uint8_t saturation = 0;
  uint8_t hue = 0;
};
static_assert(sizeof(tagCAMERA_COLOR) == 8);
inline constexpr size_t kColorRequestBytes = 4;

// PTZ classes and the action that stops or switches off.
enum PtzClass : int { kPtzMove = 1, kPtzAutoScan = 2, kPtzAux = 3, kPtzTour = 4, kPtzPreset = 5 };
inline constexpr int kPtzActionStop = 2;

struct tagPTZ_COMMAND {
  int32_t camera = 0;  // negative: the recorder's current camera
  uint8_t ptzClass = 0;
  uint8_t command = 0;
  uint8_t action = 0;
  uint8_t number = 0;
};
static_assert(sizeof(tagPTZ_COMMAND) == 8);

struct tagPTZ_PRESET_COMMAND {
  int32_t camera = 0;
  uint32_t ptzClass = 0;
  uint32_t command = 0;
  uint32_t action = 0;
  uint32_t number = 0;
};
static_assert(sizeof(tagPTZ_PRESET_COMMAND) == 20);

// Kind 1 (relay) comes as CDS_OUTPUT, kind 3 (speaker-out) as CDS_ALARM_OUT.
struct tagOUTPUT_COMMAND {
  uint32_t kind = 0;
  uint32_t reserved0 = 0;
  uint32_t index = 0;
  uint32_t value = 0;
  uint8_t reserved[48] = {};
};
static_assert(sizeof(tagOUTPUT_COMMAND) == 64);
inline constexpr uint32_t kOutputRelay = 1;
inline constexpr uint32_t kOutputSpeaker = 3;

// Remote command codes (tagREMOTE_COMMAND::code).
enum RemoteCode : int16_t {
  kRemoteRecordOn = 0,
  kRemoteRecordOff = 1,
  kRemoteMuteCamera = 2,
  kRemoteUnmuteCamera = 3,
  kRemoteMuteSensor = 4,
  kRemoteUnmuteSensor = 5,
  kRemoteRelayOn = 6,
  kRemoteRelayOff = 7,
  kRemoteSensorOn = 8,
  kRemoteSensorOff = 9,
  kRemoteRestart = 10,
  kRemoteSpot = 11,
};

// Exactly 54 bytes; any other size is ignored.
struct tagREMOTE_COMMAND {
  int16_t code = 0;
  int16_t target = 0;     // camera, relay or sensor; -1 all cameras; code 10 the restart bits
  uint32_t argument = 0;  // code 11: the dwell in milliseconds
  uint8_t reserved[46] = {};
};
static_assert(sizeof(tagREMOTE_COMMAND) == 54);
static_assert(offsetof(tagREMOTE_COMMAND, argument) == 4);

// One element of the recorder's command queue: an audio packet (channel and
// code -1) or a channel command (0x7FF: its channel and code, no data).
struct tagCORE_COMMAND {
  int32_t channel = 0;
  int32_t code = 0;
  uint32_t length = 0;
  uint8_t data[5000] = {};
};
static_assert(sizeof(tagCORE_COMMAND) == 5012);

// Sound between the recorder and the network server (dwData 0 both ways):
// this header, then the payload. The recorder sends bits 16, codec 6 (the
// board's IMA ADPCM blocks), encoded size = payload + 4, rate 8000 and the
// payload length twice; codec numbers: platform/codecs/audio_codecs.h.
struct tagAUDIO_PACKET {
  uint8_t bits = 16;
  uint8_t codec = 0;
  uint16_t channel = 0;
  uint16_t encodedSize = 0;
  uint16_t sampleRate = 8000;
  uint16_t payloadLength = 0;
  uint16_t playLength = 0;  // at most this many decoded bytes are played
};
static_assert(sizeof(tagAUDIO_PACKET) == 12);
static_assert(offsetof(tagAUDIO_PACKET, encodedSize) == 4);
static_assert(offsetof(tagAUDIO_PACKET, playLength) == 10);

// A phone job: the event's phone part, copied whole (with the last-dial
// tick of the previous job).
using tagPHONE_NOTICE = config::tagACTION_PHONE;
static_assert(sizeof(tagPHONE_NOTICE) == 364);
static_assert(offsetof(tagPHONE_NOTICE, phone) == 0);
static_assert(offsetof(tagPHONE_NOTICE, waveFile) == 90);
static_assert(offsetof(tagPHONE_NOTICE, playTime) == 352);
static_assert(offsetof(tagPHONE_NOTICE, dialInterval) == 356);
static_assert(offsetof(tagPHONE_NOTICE, lastDialTick) == 360);

// An e-mail job: the system's account block, the event's mail part with its
// subject and body expanded, and the snapshot's path (zero-filled without
// a picture). The notifier reads the account, the subject (480), the body
// (560, ended by its zero within 255 bytes), the attach flag (820) and the
// path (832); the interval and the last-send tick are the recorder's own.
struct tagMAIL_NOTICE {
  config::tagMAIL_SETTINGS account;
  config::tagACTION_MAIL mail;
  char snapshotPath[260];
};
static_assert(sizeof(tagMAIL_NOTICE) == 1092);
static_assert(offsetof(tagMAIL_NOTICE, mail) == 480);
static_assert(offsetof(tagMAIL_NOTICE, mail.subject) == 480);
static_assert(offsetof(tagMAIL_NOTICE, mail.body) == 560);
static_assert(offsetof(tagMAIL_NOTICE, mail.sendInterval) == 816);
static_assert(offsetof(tagMAIL_NOTICE, mail.attachImage) == 820);
static_assert(offsetof(tagMAIL_NOTICE, mail.lastSendTick) == 824);
static_assert(offsetof(tagMAIL_NOTICE, snapshotPath) == 832);

// A popup request for the wall display; the same values start it as
// "/x%d /y%d /c%d /g%d" (x, y, camera, kind).
struct tagPOPUP_NOTICE {
  int32_t camera = 0;  // 0-based
  int32_t kind = 0;    // 1 a board camera, 0 a network camera, -1 beyond the channels
  int32_t x = 0;       // PopupPos
  int32_t y = 0;
};
static_assert(sizeof(tagPOPUP_NOTICE) == 16);
static_assert(offsetof(tagPOPUP_NOTICE, kind) == 4);
static_assert(offsetof(tagPOPUP_NOTICE, x) == 8);
static_assert(offsetof(tagPOPUP_NOTICE, y) == 12);

#pragma pack(pop)

}  // namespace dvr::records
