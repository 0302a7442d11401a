// DVR_AUDIO: which back-end the wave outputs of a program use.
#include <cstdlib>

#include "platform/audio/wave_device.h"

namespace audio {

// Matching is exact and case-sensitive: "wav:/tmp/a" gives the folder "/tmp/a", while "NULL" is
// taken as an ALSA device name.
WaveBackend ParseWaveBackend(std::string_view setting) {
  if (setting == "null") return {WaveBackend::Kind::Null, {}};
  if (setting.starts_with("wav:")) return {WaveBackend::Kind::WavFolder, std::string(setting.substr(4))};
  return {WaveBackend::Kind::Alsa, setting.empty() ? "default" : std::string(setting)};
}

WaveBackend CurrentWaveBackend() {
  const char* value = std::getenv("DVR_AUDIO");
  // A string_view must not be built from a null pointer, so an unset variable becomes the empty
  // setting.
  return ParseWaveBackend(value == nullptr ? "" : value);
}

int WaveDeviceCount(const WaveBackend&) { return 1; }

WaveDeviceFactory BackendFactory(const WaveBackend& backend) {
  switch (backend.kind) {
    case WaveBackend::Kind::Null:
      return [](std::string_view) { return MakeNullDevice(); };
    case WaveBackend::Kind::WavFolder:
      // Captures a copy of the folder, since the factory may outlive the backend it was made from.
      return [folder = backend.where](std::string_view output) {
        return MakeWavFileDevice(folder, std::string(output));
      };
    case WaveBackend::Kind::Alsa:
      break;
  }
  return [name = backend.where](std::string_view) { return MakeAlsaDevice(name); };
}

}  // namespace audio
