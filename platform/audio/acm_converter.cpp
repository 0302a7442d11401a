/*
 * Decodes IMA ADPCM blocks into little-endian 16-bit PCM bytes. The constructor fixes both
 * formats, Open and Close only flip a flag, and Convert passes the work to DecodeImaBlocks and
 * reports through the produced count.
 */
#include "platform/audio/acm_converter.h"

#include <span>
#include <vector>

#include "platform/audio/ima_adpcm.h"

namespace audio {

CAcmConverter::CAcmConverter() {
  source_.formatTag = kFormatImaAdpcm;
  source_.channels = 1;
  source_.samplesPerSec = 8000;
  // The block layout gives this rate: 8,000 x 508 / 1,009 is 4,027.75, rounded down.
  source_.avgBytesPerSec = 4027;
  source_.blockAlign = kImaBlockAlign;
  source_.bitsPerSample = 4;
  source_.extraSize = 2;
  source_.samplesPerBlock = kImaSamplesPerBlock;
  target_ = PcmFormat(16, 8000);
}

CAcmConverter::~CAcmConverter() { Close(); }

int CAcmConverter::Open() {
  open_ = true;
  return 1;
}

void CAcmConverter::Close() { open_ = false; }

int CAcmConverter::Convert(const uint8_t* source, size_t sourceLength, uint8_t* target,
                           size_t targetSize, size_t* produced) {
  if (produced == nullptr) return 0;
  *produced = 0;
  if (!open_ || source == nullptr || target == nullptr) return 0;
  // An odd target size rounds down: 2,017 bytes give room for 1,008 samples, so a full block of
  // 1,009 is refused by the decoder with -1.
  std::vector<int16_t> samples(targetSize / sizeof(int16_t));
  const long count = DecodeImaBlocks({source, sourceLength}, samples, source_.blockAlign);
  if (count <= 0) return 0;
  for (long i = 0; i < count; ++i) {
    target[2 * i] = static_cast<uint8_t>(samples[i] & 0xFF);
    target[2 * i + 1] = static_cast<uint8_t>((samples[i] >> 8) & 0xFF);
  }
  *produced = static_cast<size_t>(count) * sizeof(int16_t);
  return 0;
}

}  // namespace audio
