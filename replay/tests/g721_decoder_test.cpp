// G.721 sound as the sound thread decodes it: a stream from libavcodec's
// G.726 encoder (32 kbit/s; no camera of the simulated board records it),
// longer than a quarter of the 16,384-byte sound buffer, decodes in chunks
// that never exceed the buffer, into the same samples as one independent
// decode of the whole stream, and holds the tone it was made from.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/audio/tone.h"
#include "platform/codecs/tests/encode_sound.h"
#include "replay/g721_decoder.h"
#include "replay/tests/decode_sound.h"

namespace replay {
namespace {

TEST(G721Decoder, LongFrameDecodesInChunksWithinTheBuffer) {
  const std::vector<uint8_t> stream =
      codecs::testing::EncodeSound(AV_CODEC_ID_ADPCM_G726, 4, audio::ToneSamples(1000, 2560));
  ASSERT_EQ(stream.size(), 10240u);  // 20,480 samples at 4 bits
  CG721Decoder decoder;
  ASSERT_TRUE(decoder.Init());
  std::vector<uint8_t> buffer(kSoundBufferBytes + 16, 0xEE);  // a guard after the buffer
  std::vector<uint8_t> played;
  std::vector<size_t> chunks;
  const size_t produced = decoder.Decode(stream, std::span(buffer).first(kSoundBufferBytes),
                                         [&](std::span<const uint8_t> samples) {
                                           chunks.push_back(samples.size());
                                           played.insert(played.end(), samples.begin(), samples.end());
                                         });
  EXPECT_EQ(produced, 4 * stream.size());
  EXPECT_EQ(chunks, (std::vector<size_t>{16384, 16384, 8192}));
  for (size_t i = kSoundBufferBytes; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xEE) << i;
  const std::vector<int16_t> whole = testing::DecodeSound(AV_CODEC_ID_ADPCM_G726, 4, 0, {stream});
  ASSERT_EQ(played.size(), whole.size() * 2);
  EXPECT_EQ(std::memcmp(played.data(), whole.data(), played.size()), 0);

  // 1 kHz: two zero crossings a millisecond, 2,000 a second.
  int crossings = 0;
  for (size_t i = 4; i + 1 < played.size(); i += 2) {
    int16_t a, b;
    std::memcpy(&a, &played[i - 2], 2);
    std::memcpy(&b, &played[i], 2);
    if ((a < 0) != (b < 0)) ++crossings;
  }
  EXPECT_NEAR(crossings, 5120, 50);  // 2.56 s
}

}  // namespace
}  // namespace replay
