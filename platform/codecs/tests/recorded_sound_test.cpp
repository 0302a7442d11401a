#include "platform/codecs/recorded_sound.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/audio/ima_adpcm.h"

namespace codecs {
namespace {

TEST(RecordedSound, EachCodecDecodesToItsOwnLength) {
  CAudioDll decoders;
  std::vector<int16_t> samples;
  // PCM as stored.
  const std::vector<uint8_t> pcm = {1, 0, 2, 0, 0xFF, 0xFF};
  ASSERT_TRUE(DecodeRecordedSound(decoders, 0, kRecordedPcm, pcm, samples));
  EXPECT_EQ(samples, (std::vector<int16_t>{1, 2, -1}));
  // G.721 gives two samples a byte, however long the frame (5,000 bytes
  // decode to 20,000, far past a fixed 4,096-byte buffer).
  const std::vector<uint8_t> g721(5000, 0x5A);
  ASSERT_TRUE(DecodeRecordedSound(decoders, 1, kRecordedG721, g721, samples));
  EXPECT_EQ(samples.size(), 10'000u);
  // Any other codec byte: the boards' IMA ADPCM, 1,009 samples a block.
  const std::vector<uint8_t> ima(2 * audio::kImaBlockAlign, 0x11);
  ASSERT_TRUE(DecodeRecordedSound(decoders, 2, 5, ima, samples));
  EXPECT_EQ(samples.size(), 2 * audio::kImaSamplesPerBlock);
  EXPECT_TRUE(DecodeRecordedSound(decoders, 2, 5, {}, samples));
  EXPECT_TRUE(samples.empty());
}

}  // namespace
}  // namespace codecs
