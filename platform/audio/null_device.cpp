// The null device: every buffer is done as soon as it is written.
#include "platform/audio/wave_device.h"

namespace audio {

namespace {

class NullDevice final : public IWaveDevice {
 public:
  int Open(const WaveFormat&) override { return kWaveOk; }
  int Write(WaveBuffer& buffer) override {
    buffer.queued = false;
    return kWaveOk;
  }
  void Reset() override {}
  void Close() override {}
};

}  // namespace

std::unique_ptr<IWaveDevice> MakeNullDevice() { return std::make_unique<NullDevice>(); }

}  // namespace audio
