#pragma once
// What the event dispatcher acts on, as small interfaces the recorder core
// implements. A null pointer in tagEVENT_TARGETS skips those actions.

#include <cstdint>

#include "common/config/event_action.h"
#include "platform/win/systime.h"
#include "recorder/events/alarm_event.h"

namespace events {

// The camera views of the screen.
class IViewActions {
 public:
  virtual ~IViewActions() = default;
  virtual void HighlightView(int camera) = 0;
  virtual void ShowCameraAlone(int camera) = 0;              // full screen
  virtual void SetSpotCamera(int camera, int dwellMs) = 0;   // spot output
  virtual void ShowPopup(int camera, int x, int y) = 0;      // on the wall display
};

class IRelayOutput {
 public:
  virtual ~IRelayOutput() = default;
  virtual void PulseRelay(int relay, int durationMs) = 0;
};

class IPresetControl {
 public:
  virtual ~IPresetControl() = default;
  virtual void GoToPreset(int camera, int preset) = 0;
};

// Notices to other programs. Each is sent only to a program that runs;
// none is started from here.
class INoticeSender {
 public:
  enum class Target { RemoteGate, SpotRouter };
  enum class MailResult { Sent, NotSent, SnapshotFailed };
  virtual ~INoticeSender() = default;
  virtual void SendEventNotice(Target target, const tagALARM_EVENT& event) = 0;
  virtual void SendPhoneJob(const dvr::config::tagACTION_PHONE& phone,
                            const tagALARM_EVENT& event) = 0;
  // NotSent: no e-mail account, or the notifier cannot be reached.
  virtual MailResult SendMailJob(const dvr::config::tagACTION_MAIL& mail,
                                 const tagALARM_EVENT& event) = 0;
};

class IBuzzer {
 public:
  virtual ~IBuzzer() = default;
  virtual void Tone(int hertz, int milliseconds) = 0;  // waits until the tone ends
  virtual void SystemExclamation() = 0;
};

// Ticks, sleeping and the local time; the real one uses platform/win.
class IEventClock {
 public:
  virtual ~IEventClock() = default;
  virtual uint32_t GetTickCount() = 0;
  virtual void Sleep(uint32_t milliseconds) = 0;
  virtual win::SYSTEMTIME GetLocalTime() = 0;
};

struct tagEVENT_TARGETS {
  IViewActions* views = nullptr;
  IRelayOutput* relays = nullptr;
  IPresetControl* presets = nullptr;
  INoticeSender* notices = nullptr;
  IBuzzer* buzzer = nullptr;
  IEventClock* clock = nullptr;  // null: the system clock
};

// Whether a rate-limited job may go out: never sent (last 0), or more than
// `interval` ms since `last`, counted across the wrap of the tick count.
inline bool IntervalPassed(uint32_t now, uint32_t last, uint32_t interval) {
  return last == 0 || win::TickDiff(now, last) > interval;
}
// The tick to remember for a job sent at `now` (0 is kept for "never").
inline uint32_t SentTick(uint32_t now) { return now ? now : 1; }

}  // namespace events
