/*
 * Plays generated samples and holds the caller for their length. The output is opened once, under
 * the lock; playing and waiting run outside it.
 */
#include "recorder/events/wave_buzzer.h"

#include "platform/audio/tone.h"
#include "platform/win/systime.h"

namespace events {

namespace {

constexpr int kRate = 8000;

}  // namespace

void CWaveBuzzer::Tone(int hertz, int milliseconds) {
  Sound(audio::ToneSamples(hertz, milliseconds, kRate));
}

void CWaveBuzzer::SystemExclamation() { Sound(audio::ExclamationSamples(kRate)); }

void CWaveBuzzer::Sound(const std::vector<int16_t>& samples) {
  {
    std::lock_guard guard(lock_);
    if (!opened_) {
      opened_ = true;  // a machine without a device stays silent
      output_.OpenOutput(5, 16, kRate);
    }
  }
  output_.Play(samples.data(), samples.size() * sizeof(int16_t));
  // The wait follows from the sample count: 4000 samples at 8000 a second give 500 ms.
  win::Sleep(static_cast<uint32_t>(samples.size() * 1000 / kRate));
}

}  // namespace events
