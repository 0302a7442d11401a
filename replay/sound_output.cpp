/*
 * Adapts the suite's wave output and ACM converter to the interfaces CSoundPlayer uses, so the
 * player needs to know neither class; the caller owns what each factory returns.
 */
#include "replay/sound_output.h"

#include "platform/audio/acm_converter.h"
#include "platform/audio/wave_audio.h"

namespace replay {

namespace {

class CWaveSink : public SoundSink {
 public:
  int OpenOutput(int buffers, int bits, int rate) override { return wave_.OpenOutput(buffers, bits, rate); }
  void CloseOutput() override { wave_.CloseOutput(); }
  int PlayBuffer(const void* data, size_t length) override { return wave_.PlayBuffer(data, length); }

 private:
  audio::CWaveAudio wave_{"replay"};
};

class CAcmSoundConverter : public SoundConverter {
 public:
  ~CAcmSoundConverter() override { acm_.Close(); }
  bool Open() override { return acm_.Open() != 0; }
  size_t Convert(const uint8_t* source, size_t length, uint8_t* target, size_t capacity) override {
    // Starts at 0 because the call's own result is not looked at: a conversion that reports no
    // bytes then gives the 0 that means failure to the player.
    size_t produced = 0;
    acm_.Convert(source, length, target, capacity, &produced);
    return produced;
  }

 private:
  audio::CAcmConverter acm_;
};

}  // namespace

std::unique_ptr<SoundSink> MakeSoundSink() { return std::make_unique<CWaveSink>(); }

std::unique_ptr<SoundConverter> MakeSoundConverter() { return std::make_unique<CAcmSoundConverter>(); }

}  // namespace replay
