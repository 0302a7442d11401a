#pragma once
// A recorded sound frame to 16-bit samples, by the frame header's codec byte:
// 1 is PCM as stored, 8 is G.721 (32 kbit/s ADPCM: four output bytes to an
// input byte), any other the boards' IMA ADPCM blocks. Output sized from the
// input, never past it.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/codecs/audio_dll.h"

namespace codecs {

inline constexpr int kRecordedPcm = 1;
inline constexpr int kRecordedG721 = 8;

// False when the data does not decode; `samples` then holds nothing.
bool DecodeRecordedSound(CAudioDll& decoders, int channel, int codec,
                         std::span<const uint8_t> data, std::vector<int16_t>& samples);

}  // namespace codecs
