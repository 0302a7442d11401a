#pragma once
// The per-frame decision to store, as pure functions of the frame's facts.

#include <cstdint>

namespace channel {

// Schedule modes (ScheduleDay%d values and the holiday schedule).
enum ScheduleMode : int {
  kModeOff = -1,            // no camera record or the disk is halted
  kModeContinuous = 1,      // every frame, at the normal save rate
  kModeSensor = 2,          // while the sensor mark is set
  kModeEvent = 3,           // while motion or a text event is on
  kModeNone = 4,            // nothing
  kModeEventOrSensor = 5,   // while an event or the sensor mark is on
  kModeContinuousPlus = 6,  // normal rate, event rate during events or alarms
};

// The mode a frame is recorded in: E-Record or manual recording give
// continuous recording, else a halted disk none, else the schedule's mode.
int RecordingMode(bool eRecord, bool manualRecord, bool diskHalt, int scheduleMode);

// Modes whose frames may start an event (motion wanted, text events).
bool ModeWatchesEvents(int mode);

struct StoreDecision {
  int mode = 0;        // after a moved camera forced continuous recording
  bool save = false;   // before the post-event counter and the rate limit
  bool flush = false;  // the pre-event store is emptied in front of this frame
};

StoreDecision DecideStore(int mode, bool sensorMark, bool eventState, bool textEvent,
                          bool cameraMoved);

// Milliseconds between stored frames for a save rate of `frames` (frames in
// ten seconds): floor(10000 / frames) - 10 below 990, else 0; 0 when the
// speed control is off or the rate is not above 0 (every frame).
uint32_t SaveInterval(int saveSpeedCtrl, int frames);

// The save-rate limit: whether the frame is saved, given the time since the
// last save. *passed tells that a check passed (the last save tick moves).
bool PassRateLimit(int mode, bool save, uint32_t elapsed, uint32_t normalInterval,
                   uint32_t eventInterval, bool* passed);

}  // namespace channel
