#pragma once
// CWaveBuzzer: the alarm buzzer on a wave output named "buzzer": the PC
// speaker's tones and the system exclamation as short generated sounds.
// The output opens with the first sound and stays open.

#include <mutex>

#include "platform/audio/wave_audio.h"
#include "recorder/events/event_targets.h"

namespace events {

class CWaveBuzzer final : public IBuzzer {
 public:
  // Without a factory the output uses the device DVR_AUDIO chooses.
  explicit CWaveBuzzer(audio::WaveDeviceFactory factory = {}) : output_("buzzer", std::move(factory)) {}

  // Both wait until the sound has played.
  void Tone(int hertz, int milliseconds) override;
  void SystemExclamation() override;

 private:
  void Sound(const std::vector<int16_t>& samples);

  std::mutex lock_;
  bool opened_ = false;
  audio::CWaveAudio output_;
};

}  // namespace events
