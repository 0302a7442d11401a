#pragma once
// CAcmConverter: the boards' IMA ADPCM blocks (format tag 17, mono, 8,000
// samples a second, 508-byte blocks of 1,009 samples) turned into 16-bit
// PCM at the same rate, by the decoder of ima_adpcm.h.

#include <cstddef>
#include <cstdint>

#include "platform/audio/wave_format.h"

namespace audio {

class CAcmConverter {
 public:
  CAcmConverter();
  virtual ~CAcmConverter();

  // TRUE (non-zero) when the conversion stream is open.
  int Open();
  // Converts whole blocks (and a shorter last block) of the source into the
  // target; the bytes produced go to *produced: 0 on every failure (not
  // open, a missing buffer, a target too small for all of it). The result
  // is always 0: callers look at the produced count.
  int Convert(const uint8_t* source, size_t sourceLength, uint8_t* target, size_t targetSize,
              size_t* produced);
  const WaveFormat& GetTargetFormat() const { return target_; }
  const WaveFormat& GetSourceFormat() const { return source_; }
  void Close();

 private:
  WaveFormat source_;
  WaveFormat target_;
  bool open_ = false;
};

}  // namespace audio
