/*
 * Converts between 16-bit samples and 4-bit IMA codes, block by block. ImaState holds the running
 * prediction and step index for both directions: Encode picks a code and then runs Decode on it,
 * so both sides move through the same states. Each block's header restarts the state, so a block
 * can be decoded without those before it. ImaSampleCount gives the room the decoder needs, and
 * DecodeImaBlocks checks it before writing.
 */
#include "platform/audio/ima_adpcm.h"

#include <algorithm>

namespace audio {

namespace {

constexpr int kStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Small codes lower the step index by one and large ones raise it; the second half repeats the
// first because bit 3 is only the sign.
constexpr int kIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

// One channel's predictor and step index.
struct ImaState {
  int predictor = 0;
  int index = 0;

  // From predictor 0 and index 0, code 7 gives a difference of 15 x 7 >> 3 = 13, so the predictor
  // becomes 13 and the index 8; code 15 gives -13.
  int16_t Decode(int code) {
    // The exact form of step x (code + 1/2) / 4, as libavcodec decodes it.
    const int diff = ((2 * (code & 7) + 1) * kStepTable[index]) >> 3;
    predictor = std::clamp(code & 8 ? predictor - diff : predictor + diff, -32768, 32767);
    index = std::clamp(index + kIndexTable[code & 15], 0, 88);
    return static_cast<int16_t>(predictor);
  }

  // Bits 4, 2 and 1 stand for the step, its half and its quarter. From a fresh state, sample 10
  // with step 7 takes 7 and then 3, giving code 6, which Decode rebuilds as 11.
  int Encode(int sample) {
    const int step = kStepTable[index];
    int delta = sample - predictor;
    int code = 0;
    if (delta < 0) {
      code = 8;
      delta = -delta;
    }
    int part = step;
    for (int bit = 4; bit > 0; bit >>= 1, part >>= 1) {
      if (delta >= part) {
        code |= bit;
        delta -= part;
      }
    }
    Decode(code);  // the encoder follows the decoder's reconstruction
    return code;
  }
};

size_t BlockSamples(size_t blockBytes) {
  return blockBytes < kImaBlockHeader ? 0 : 1 + 2 * (blockBytes - kImaBlockHeader);
}

}  // namespace

size_t ImaSampleCount(size_t length, size_t blockAlign) {
  // A block no longer than its header holds no codes, and a zero length would divide by zero
  // below.
  if (blockAlign <= kImaBlockHeader) return 0;
  return (length / blockAlign) * BlockSamples(blockAlign) + BlockSamples(length % blockAlign);
}

long DecodeImaBlocks(std::span<const uint8_t> blocks, std::span<int16_t> out,
                     size_t blockAlign) {
  const size_t total = ImaSampleCount(blocks.size(), blockAlign);
  if (blockAlign <= kImaBlockHeader || total > out.size()) return -1;
  size_t written = 0;
  // Stops at a tail shorter than a header, just as BlockSamples counts it, so the writes match the
  // total checked above.
  for (size_t at = 0; at + kImaBlockHeader <= blocks.size(); at += blockAlign) {
    const std::span<const uint8_t> block =
        blocks.subspan(at, std::min(blockAlign, blocks.size() - at));
    ImaState state;
    state.predictor = static_cast<int16_t>(block[0] | (block[1] << 8));
    state.index = std::min<int>(block[2], 88);  // a damaged header stays in the table
    out[written++] = static_cast<int16_t>(state.predictor);
    for (size_t i = kImaBlockHeader; i < block.size(); ++i) {
      out[written++] = state.Decode(block[i] & 0x0F);
      out[written++] = state.Decode(block[i] >> 4);
    }
  }
  return static_cast<long>(written);
}

void CImaEncoder::EncodeBlock(std::span<const int16_t, kImaSamplesPerBlock> samples,
                              std::span<uint8_t, kImaBlockAlign> block) {
  ImaState state;
  state.predictor = samples[0];
  // The predictor restarts from the exact first sample, but the step index goes on from the block
  // before, so the step need not adapt again from the smallest.
  state.index = index_;
  block[0] = static_cast<uint8_t>(samples[0] & 0xFF);
  block[1] = static_cast<uint8_t>((samples[0] >> 8) & 0xFF);
  block[2] = static_cast<uint8_t>(index_);
  block[3] = 0;
  for (size_t i = 0; i < kImaBlockAlign - kImaBlockHeader; ++i) {
    const int low = state.Encode(samples[1 + 2 * i]);
    const int high = state.Encode(samples[2 + 2 * i]);
    block[kImaBlockHeader + i] = static_cast<uint8_t>(low | (high << 4));
  }
  index_ = state.index;
}

}  // namespace audio
