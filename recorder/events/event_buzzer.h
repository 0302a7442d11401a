#pragma once
// The alarm buzzer's state: silent; sounding while the beep-until tick lies
// ahead or any camera has lost its video; silenced by the operator until the
// next alarm. The dispatcher changes it on the user-interface thread, the
// beeper thread reads it, so every field is atomic.

#include <atomic>
#include <cstdint>

#include "recorder/events/event_targets.h"

namespace events {

class CEventBuzzer {
 public:
  static constexpr uint32_t kSoundFor = 3000;     // ms after the last alarm
  static constexpr uint32_t kBeepEvery = 1000;    // ms between beeps

  // An alarm event with the buzzer action and the act flag (either state).
  void OnAlarm(int kind, int state, bool pcSpeaker, uint32_t now);
  // The operator selected a camera.
  void Silence();
  // One look of the beeper thread: beeps through `buzzer` when due.
  // True when it beeped.
  bool Step(uint32_t now, IBuzzer* buzzer);

  bool IsSounding(uint32_t now) const;
  int GetLossCount() const { return lossCount_.load(); }

 private:
  std::atomic<uint32_t> beepUntil_{0};
  std::atomic<uint32_t> lastBeep_{0};
  std::atomic<bool> speaker_{false};
  std::atomic<int> lossCount_{0};
  std::atomic<bool> silenced_{false};
  std::atomic<bool> armed_{false};  // beep-until was ever set
};

}  // namespace events
