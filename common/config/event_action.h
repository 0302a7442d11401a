#pragma once
// The actions of one event: what the dispatcher does when a motion, sensor,
// video-loss, disk, start-up, camera-move or point-of-sale event happens.
// A part exists only while its switch in the event's section is on; a null
// part means that action is off. The mail and phone parts travel whole to the
// notifier, so their byte layouts are fixed.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace dvr::config {

// Event kinds as the dispatcher numbers them.
enum EventKind : int {
  EK_MOTION = 0,
  EK_SENSOR = 1,
  EK_POS = 3,
  EK_DISK = 4,
  EK_LOSS = 6,
  EK_STARTUP = 8,
  EK_CAMERA_MOVE = 9,
  EK_DISK_WARNING = 10,
};

// Bits of tagACTION_ALARM::action.
enum AlarmActionBit : int32_t {
  ACTION_BUZZER = 1,
  ACTION_HIGHLIGHT = 2,
  ACTION_FULL_SCREEN = 4,
  ACTION_SPOT_OUT = 8,
  ACTION_POPUP = 16,
  ACTION_NET_NOTICE = 32,
};

struct tagACTION_ALARM {
  int32_t action = 0;        // Action
  int32_t usePcSpeaker = 0;  // UsePCSpeaker, read when ACTION_BUZZER is set
  int32_t popupX = 0;        // PopupPos x, read when ACTION_POPUP is set
  int32_t popupY = 0;        // PopupPos y
  int32_t dwellTime = 0;     // DwellTime in ms, read when ACTION_SPOT_OUT is set
};

struct tagACTION_RELAY {
  int32_t relayMask = 0;   // RelayValue, bit i = relay i
  int32_t relayDelay = 0;  // RelayDelay, pulse length in ms
};

#pragma pack(push, 1)
struct tagACTION_MAIL {
  char subject[80];        // Subject
  char body[255];          // Body
  uint8_t reserved1;
  int32_t sendInterval;    // SendInterval in ms
  int32_t attachImage;     // AttachImage
  uint32_t lastSendTick;   // kept by the dispatcher
  uint32_t reserved2;
};

struct tagACTION_PHONE {
  char phone[3][30];       // Phone1 .. Phone3
  char waveFile[260];      // WaveFile
  uint8_t reserved[2];
  int32_t playTime;        // PlayTime in seconds
  int32_t dialInterval;    // DialInterval in ms
  uint32_t lastDialTick;   // kept by the dispatcher
};
#pragma pack(pop)
static_assert(sizeof(tagACTION_MAIL) == 352);
static_assert(offsetof(tagACTION_MAIL, sendInterval) == 336);
static_assert(offsetof(tagACTION_MAIL, lastSendTick) == 344);
static_assert(sizeof(tagACTION_PHONE) == 364);
static_assert(offsetof(tagACTION_PHONE, waveFile) == 90);
static_assert(offsetof(tagACTION_PHONE, playTime) == 352);
static_assert(offsetof(tagACTION_PHONE, lastDialTick) == 360);

struct tagACTION_PRESET {
  int32_t camera[5] = {-1, -1, -1, -1, -1};  // Preset1 .. Preset5, first number
  int32_t preset[5] = {-1, -1, -1, -1, -1};  // second number
};

struct tagEVENT_ACTION {
  int32_t useSchedule = 0;  // UseSchedule
  std::unique_ptr<tagACTION_ALARM> alarm;
  std::unique_ptr<tagACTION_RELAY> relay;
  std::unique_ptr<tagACTION_MAIL> mail;
  std::unique_ptr<tagACTION_PHONE> phone;
  std::unique_ptr<tagACTION_PRESET> preset;

  // Drops every part (the event then runs no action); UseSchedule stays.
  void ClearParts();
  // Makes this record a copy of `other`: its UseSchedule and its five parts.
  void CopyFrom(const tagEVENT_ACTION& other);
};

}  // namespace dvr::config
