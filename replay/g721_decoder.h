#pragma once
// The G.721 decoder of the sound thread (32 kbit/s ADPCM, 8,000 Hz mono,
// through the codec layer's G.726 decoder): every input byte gives two 16-bit samples,
// four bytes of output. A frame is decoded in chunks of a quarter of the
// output buffer, so no frame, however long, writes past the buffer; each
// chunk's samples go to the sink before the next is decoded.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "platform/codecs/audio_dll.h"

namespace replay {

inline constexpr size_t kSoundBufferBytes = 16'384;

class CG721Decoder {
 public:
  // True when the codec layer can decode G.721 here.
  bool Init();
  // Decodes `input` through `buffer` (at least 4 bytes); gives the number of
  // sample bytes produced in all.
  size_t Decode(std::span<const uint8_t> input, std::span<uint8_t> buffer,
                const std::function<void(std::span<const uint8_t> samples)>& sink);

 private:
  CAudioDll decoders_;
  bool ready_ = false;
};

}  // namespace replay
