#pragma once
// IMA ADPCM in WAV blocks, mono: a block is a 4-byte header (the first
// sample as a little-endian int16, the step index 0..88, one reserved byte)
// followed by 4-bit codes, two a byte, the low nibble first. A block of
// kImaBlockAlign bytes holds kImaSamplesPerBlock samples. The capture
// boards deliver their sound this way; the decoder also takes a shorter
// last block (its header and as many codes as it has).

#include <cstddef>
#include <cstdint>
#include <span>

namespace audio {

inline constexpr size_t kImaBlockAlign = 508;
inline constexpr size_t kImaSamplesPerBlock = 1009;  // 1 + 2 x (508 - 4)
inline constexpr size_t kImaBlockHeader = 4;

// Samples in `length` bytes of blocks of `blockAlign` bytes (a last piece
// shorter than a header holds none).
size_t ImaSampleCount(size_t length, size_t blockAlign = kImaBlockAlign);

// Decodes the blocks into `out`; the number of samples written, or -1 when
// `out` cannot hold them all (nothing is written then).
long DecodeImaBlocks(std::span<const uint8_t> blocks, std::span<int16_t> out,
                     size_t blockAlign = kImaBlockAlign);

// Encodes blocks of kImaSamplesPerBlock samples, carrying the step index
// from block to block as a board's encoder does.
class CImaEncoder {
 public:
  void EncodeBlock(std::span<const int16_t, kImaSamplesPerBlock> samples,
                   std::span<uint8_t, kImaBlockAlign> block);

 private:
  int index_ = 0;
};

}  // namespace audio
