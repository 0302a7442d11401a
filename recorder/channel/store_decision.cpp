/*
 * Turns the facts of one frame into a choice to store it, keeping no state between calls: a mode
 * is picked, the mode and the frame's events give a save flag, and the time since the last save
 * can then hold the frame back.
 */
#include "recorder/channel/store_decision.h"

namespace channel {

int RecordingMode(bool eRecord, bool manualRecord, bool diskHalt, int scheduleMode) {
  if (eRecord || manualRecord) return kModeContinuous;
  if (diskHalt) return kModeOff;
  return scheduleMode;
}

bool ModeWatchesEvents(int mode) {
  return mode == kModeEvent || mode == kModeEventOrSensor || mode == kModeContinuousPlus;
}

StoreDecision DecideStore(int mode, bool sensorMark, bool eventState, bool textEvent,
                          bool cameraMoved) {
  StoreDecision d;
  d.mode = mode;
  switch (mode) {
    case kModeContinuous:
      d.save = true;
      break;
    case kModeSensor:
    case kModeEvent:
    case kModeEventOrSensor:
    case kModeContinuousPlus:
      // Event-or-sensor and continuous-plus share the last branch; for continuous-plus the flag
      // does not decide storing, it picks the interval in PassRateLimit.
      d.save = mode == kModeSensor  ? sensorMark
               : mode == kModeEvent ? eventState
                                    : (eventState || sensorMark);
      d.flush = !textEvent;
      break;
    default:
      break;
  }
  if (cameraMoved) {
    d.mode = kModeContinuous;
    d.save = true;
  }
  return d;
}

uint32_t SaveInterval(int saveSpeedCtrl, int frames) {
  // A rate above 1000 would give a quotient below 10, and the negative difference would wrap in
  // the cast; 30 frames give 333 - 10 = 323 ms.
  if (!saveSpeedCtrl || frames <= 0 || frames >= 990) return 0;
  return static_cast<uint32_t>(10000 / frames - 10);
}

bool PassRateLimit(int mode, bool save, uint32_t elapsed, uint32_t normalInterval,
                   uint32_t eventInterval, bool* passed) {
  bool result = save;
  *passed = false;
  if (mode == kModeContinuousPlus) {
    result = elapsed >= (save ? eventInterval : normalInterval);
    *passed = result;
  } else if (mode == kModeContinuous) {
    result = save && elapsed >= normalInterval;
    *passed = result;
  } else if (save) {
    result = elapsed >= eventInterval;
    *passed = result;
  }
  return result;
}

}  // namespace channel
