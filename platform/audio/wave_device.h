#pragma once
// A wave-output device behind CWaveAudio, and the back-end that the
// environment variable DVR_AUDIO chooses for every program:
//   "null"         a device that takes every buffer and plays nothing;
//   "wav:FOLDER"   one WAV file a time an output is opened, FOLDER/NAME-N.wav
//                  (NAME the output's name, N counting its opens from 1);
//   anything else  an ALSA playback device of that name ("default" when
//                  DVR_AUDIO is unset or empty).
//
// A device owns no buffer: CWaveAudio hands it a WaveBuffer to play and
// may free or reuse it only after the device has cleared `queued`.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/wave_format.h"

namespace audio {

// One slot of an output's ring: the copy of the data it plays and whether
// the device still holds it.
struct WaveBuffer {
  std::vector<uint8_t> data;
  std::atomic<bool> queued{false};
};

class IWaveDevice {
 public:
  virtual ~IWaveDevice() = default;
  // kWaveOk or a WaveError.
  virtual int Open(const WaveFormat& format) = 0;
  // Takes the buffer to play (its `queued` is already set) and clears
  // `queued` when it has done with it; kWaveOk or a WaveError, in which case
  // the device has not kept the buffer.
  virtual int Write(WaveBuffer& buffer) = 0;
  // Stops what plays: every buffer it holds is done when Reset returns.
  virtual void Reset() = 0;
  virtual void Close() = 0;
};

// Makes the device for one output (its name names its WAV files).
using WaveDeviceFactory = std::function<std::unique_ptr<IWaveDevice>(std::string_view output)>;

struct WaveBackend {
  enum class Kind { Null, WavFolder, Alsa } kind = Kind::Alsa;
  std::string where;  // the WAV folder or the ALSA device name
};

// Reads a DVR_AUDIO value.
WaveBackend ParseWaveBackend(std::string_view setting);
// The back-end DVR_AUDIO names now.
WaveBackend CurrentWaveBackend();
// Wave-output devices of the back-end: 1 (the null device and the WAV
// folder are always there; an ALSA device is found when it opens).
int WaveDeviceCount(const WaveBackend& backend);
WaveDeviceFactory BackendFactory(const WaveBackend& backend);

std::unique_ptr<IWaveDevice> MakeNullDevice();
std::unique_ptr<IWaveDevice> MakeWavFileDevice(std::string folder, std::string output);
std::unique_ptr<IWaveDevice> MakeAlsaDevice(std::string name);

}  // namespace audio
