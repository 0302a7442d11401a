/*
 * Decides when the alarm sounds: for three seconds after an alarm, or as long as a video loss is
 * open, with a beep at most once a second.
 */
#include "recorder/events/event_buzzer.h"

#include "common/config/event_action.h"

namespace events {

void CEventBuzzer::OnAlarm(int kind, int state, bool pcSpeaker, uint32_t now) {
  silenced_ = false;
  if (kind == dvr::config::EK_LOSS) {
    // Two losses and one recovery leave 1, which keeps sounding; the last recovery silences at
    // once, although beepUntil_ is still moved ahead below.
    int count = lossCount_.load() + (state == 1 ? 1 : -1);
    if (count <= 0) {
      count = 0;
      silenced_ = true;
    }
    lossCount_ = count;
  }
  beepUntil_ = now + kSoundFor;
  armed_ = true;
  speaker_ = pcSpeaker;
}

void CEventBuzzer::Silence() {
  silenced_ = true;
  lossCount_ = 0;
}

bool CEventBuzzer::IsSounding(uint32_t now) const {
  if (silenced_) return false;
  // "Ahead" across the wrap: the signed distance is positive.
  bool ahead = armed_ && static_cast<int32_t>(beepUntil_.load() - now) > 0;
  return lossCount_ > 0 || ahead;
}

bool CEventBuzzer::Step(uint32_t now, IBuzzer* buzzer) {
  if (!IsSounding(now) || win::TickDiff(now, lastBeep_) < kBeepEvery) return false;
  if (buzzer) {
    if (speaker_)
      buzzer->Tone(1000, 100);
    else
      buzzer->SystemExclamation();
  }
  lastBeep_ = now;
  return true;
}

}  // namespace events
