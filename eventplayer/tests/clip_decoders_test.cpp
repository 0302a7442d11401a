// The playback decoders set up by the clip window's picture-size table:
// the sizes handed on, set-ups only when a stream's size or codec changes,
// and a post-filtered frame longer than 65,535 bytes decoded whole.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "common/playback/decoder_bank.h"
#include "common/playback/tests/encoded_frames.h"
#include "eventplayer/clip_picture_size.h"

namespace eventplayer {
namespace {

using replay::testing::EncodedFrame;
using replay::testing::EncodeStream;
using replay::testing::PictureHeader;

TEST(ClipDecoders, TheClipTablesSizesAndOneSetUpPerChangeOfSizeOrCodec) {
  const std::vector<EncodedFrame> small = EncodeStream(352, 240, 1);
  const std::vector<EncodedFrame> wide = EncodeStream(720, 288, 1);
  ASSERT_FALSE(small.empty());
  ASSERT_FALSE(wide.empty());
  struct Step {
    int codec, code;
    const std::vector<EncodedFrame>* stream;
    int width, height, setups;
  } const steps[] = {
      {6, 7, &small, 352, 240, 0},   // what the decoder was made for
      {6, 13, &wide, 720, 288, 1},   // codec 6 at code 13: 720 wide
      {6, 13, &wide, 720, 288, 1},
      {5, 13, &wide, 704, 288, 2},   // codec 5 at code 13: 704 wide
      {5, 13, &wide, 704, 288, 2},
      {6, 7, &small, 352, 240, 3},
      {6, 7, &small, 352, 240, 3},
  };
  replay::CDecoderBank bank(replay::PostFilterSettings{}, ClipPictureSize);
  std::vector<uint8_t> picture(720 * 576 * 3);
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    const Step& s = steps[i];
    const EncodedFrame& f = s.stream->front();
    const recstore::tagSAVEPARAM h = PictureHeader(0, s.codec, s.code, true, uint32_t(f.data.size()));
    int width = 0, height = 0;
    EXPECT_EQ(bank.Decode(&h, f.data.data(), picture.data(), &width, &height, nullptr), 1);
    EXPECT_EQ(width, s.width);
    EXPECT_EQ(height, s.height);
    EXPECT_EQ(bank.Setups(0), s.setups);
  }
}

// A 720 x 576 key frame of fine noise: far more than 65,535 bytes.
EncodedFrame NoisyKeyFrame(std::vector<uint8_t>& source) {
  const int width = 720, height = 576;
  source.resize(size_t(width) * height * 3);
  std::mt19937 random(7);
  for (size_t i = 0; i < source.size(); i += 6) {
    const uint8_t v = uint8_t(random());
    for (size_t k = i; k < i + 6 && k < source.size(); ++k) source[k] = v;
  }
  CVidpackDll encoder;
  EncodedFrame f;
  if (encoder.MPEG4EncodeInit(width, height, 1, 0, 0, 0) != 1) return f;
  f.data.resize(source.size());
  int length = int(f.data.size());
  f.key = encoder.MPEG4Encode(source.data(), f.data.data(), width, height, &length,
                              CVidpackDll::kColourBgr24, 1, 100) == 1;
  f.data.resize(size_t(length));
  return f;
}

double MeanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += std::abs(int(a[i]) - int(b[i]));
  return sum / double(a.size());
}

TEST(ClipDecoders, APostFilteredFrameLongerThan65535BytesIsDecodedWhole) {
  std::vector<uint8_t> source;
  const EncodedFrame frame = NoisyKeyFrame(source);
  ASSERT_TRUE(frame.key);
  ASSERT_GT(frame.data.size(), 70'000u);
  auto decode = [&](int codec, uint32_t length, std::vector<uint8_t>& picture) {
    replay::CDecoderBank bank(replay::PostFilterSettings{.threshold = 0, .edgeDetect = 0},
                              ClipPictureSize);
    picture.assign(source.size(), 0);
    const recstore::tagSAVEPARAM h = PictureHeader(1, codec, 12, true, length);
    int width = 0, height = 0;
    const int result = bank.Decode(&h, frame.data.data(), picture.data(), &width, &height, nullptr);
    EXPECT_TRUE(result <= 0 || (width == 720 && height == 576));
    return result;
  };
  // The MPEG-4 decoder of codec 6 (top row first too) on the whole frame
  // is the reference.
  std::vector<uint8_t> reference, whole, cut;
  ASSERT_GT(decode(6, uint32_t(frame.data.size()), reference), 0);
  ASSERT_GT(decode(8, uint32_t(frame.data.size()), whole), 0);
  EXPECT_LT(MeanDifference(whole, reference), 0.5);
  // The same frame cut to 16 bits of its length is not that picture.
  if (decode(8, uint32_t(frame.data.size() & 0xFFFF), cut) > 0) {
    EXPECT_GT(MeanDifference(cut, reference), 10.0);
  }
}

}  // namespace
}  // namespace eventplayer
