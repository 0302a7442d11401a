#pragma once
// The format block of a sound stream (the fields of a WAVEFORMATEX and, for
// IMA ADPCM, its samples per block) and the wave-output error codes.

#include <cstdint>

namespace audio {

inline constexpr uint16_t kFormatPcm = 1;
inline constexpr uint16_t kFormatImaAdpcm = 17;

// Wave-output results: 0 done, else why not.
enum WaveError : int {
  kWaveOk = 0,
  kWaveError = 1,        // any other failure of the device
  kWaveBadDevice = 2,    // the device number is not below the device count
  kWaveAllocated = 4,    // the device is in use
  kWaveNoDevice = 6,     // no wave-output device
  kWaveBadFormat = 32,   // the device does not play this format
};

struct WaveFormat {
  uint16_t formatTag = kFormatPcm;
  uint16_t channels = 1;
  uint32_t samplesPerSec = 8000;
  uint32_t avgBytesPerSec = 16000;
  uint16_t blockAlign = 2;
  uint16_t bitsPerSample = 16;
  uint16_t extraSize = 0;
  uint16_t samplesPerBlock = 0;  // IMA ADPCM only
};

// Mono PCM: block align = bits / 8, bytes per second = block align x rate.
inline WaveFormat PcmFormat(int bits, int rate) {
  WaveFormat f;
  f.bitsPerSample = static_cast<uint16_t>(bits);
  f.samplesPerSec = static_cast<uint32_t>(rate);
  f.blockAlign = static_cast<uint16_t>(bits / 8);
  f.avgBytesPerSec = f.blockAlign * f.samplesPerSec;
  return f;
}

}  // namespace audio
