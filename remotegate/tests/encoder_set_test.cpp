// The live encoder set: when it makes, keeps and makes again a channel's
// encoder, what it asks of it, and a real encode that decodes.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/codecs/mpeg4_decoder.h"
#include "remotegate/encoder_set.h"
#include "remotegate/live_scaling.h"

using rgate::CEncoderSet;
using rgate::CLiveEncoder;

namespace {

// Checks CEncoderSet in two ways: through a factory of counting fakes, which shows when the set
// makes, closes and calls an encoder, and through the real codec, whose frames are decoded or
// compared byte for byte. The fixture's factory and its fakes all write to one shared record, so
// the counts run on across replaced encoders and the last values are those of the latest call. The
// tests read the set's result as -1 for a failure, 1 for a key frame and 0 for another frame.
struct Calls {
  int made = 0, inits = 0, encodes = 0, closes = 0;
  // Quality and bandwidth start at -1 because 0 is a value a test expects, so a call that never
  // came cannot pass for one.
  int lastKeyMode = 0, lastQuality = -1, lastInitValue = 0, lastBandwidth = -1;
  bool failInit = false;
};

class CountingEncoder final : public CLiveEncoder {
 public:
  explicit CountingEncoder(Calls& calls) : calls_(calls) {}
  // Returns 0 for failure, and reads failInit at each call, so a test can switch it between
  // frames.
  int Init(int, int, int initValue, int bandwidth) override {
    ++calls_.inits;
    calls_.lastInitValue = initValue;
    calls_.lastBandwidth = bandwidth;
    return calls_.failInit ? 0 : 1;
  }
  // The result mirrors the key mode: 1 gives 1, anything else gives 0. The set's return value thus
  // tells which mode it asked for.
  int Encode(const uint8_t*, uint8_t*, int, int, int* length, int, int keyMode,
             int quality) override {
    ++calls_.encodes;
    calls_.lastKeyMode = keyMode;
    calls_.lastQuality = quality;
    *length = 10;
    return keyMode == 1 ? 1 : 0;
  }
  void Close() override { ++calls_.closes; }

 private:
  Calls& calls_;
};

class EncoderSetTest : public ::testing::Test {
 protected:
  // The lambda uses members declared below it, so it must not be called while set_ is being
  // constructed.
  CEncoderSet set_{[this]() -> std::unique_ptr<CLiveEncoder> {
    // Counted before the null return, so a refused attempt also counts as made.
    ++calls_.made;
    if (noMemory_) return nullptr;
    return std::make_unique<CountingEncoder>(calls_);
  }};
  int Encode(int channel, int width, int height, int quality, bool key = false,
             bool recreate = false, int bandwidth = 0) {
    // The length goes in as the room in the output and comes back as the frame's size.
    int length = static_cast<int>(output_.size());
    return set_.Encode(6, channel, picture_.data(), width, height, 1, output_.data(), &length,
                       quality, key, 256, bandwidth, recreate);
  }
  Calls calls_;
  bool noMemory_ = false;
  std::vector<uint8_t> picture_ = std::vector<uint8_t>(704 * 480 * 3);
  std::vector<uint8_t> output_ = std::vector<uint8_t>(100000);
};

TEST_F(EncoderSetTest, OutOfRangeArgumentsTouchNoEncoder) {
  EXPECT_EQ(Encode(0, 352, 240, 101), -1);
  EXPECT_EQ(Encode(32, 352, 240, 50), -1);
  EXPECT_EQ(Encode(-1, 352, 240, 50), -1);
  // The helper fixes the first argument at 6, so this call is made directly. A refusal must also
  // turn the length from 100 to 0, or the caller could take old bytes for a frame.
  int length = 100;
  EXPECT_EQ(set_.Encode(5, 0, picture_.data(), 352, 240, 1, output_.data(), &length, 50, false,
                        256, 0, false),
            -1);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(Encode(0, 0, 240, 50), -1);
  EXPECT_EQ(calls_.made, 0);
  EXPECT_EQ(calls_.encodes, 0);
}

TEST_F(EncoderSetTest, FirstFrameIsKeyAndTheEncoderIsKeptUntilTheSizeChanges) {
  EXPECT_EQ(Encode(3, 352, 240, 50), 1);  // a new encoder begins with a key frame
  EXPECT_EQ(calls_.lastKeyMode, 1);
  EXPECT_EQ(calls_.lastInitValue, 256);
  EXPECT_EQ(calls_.lastQuality, 50);
  EXPECT_EQ(Encode(3, 352, 240, 50), 0);
  // Without a key request a kept encoder is given -1, not 0.
  EXPECT_EQ(calls_.lastKeyMode, -1);
  EXPECT_EQ(Encode(3, 352, 240, 50, /*key=*/true), 1);
  EXPECT_EQ(calls_.made, 1);
  EXPECT_EQ(Encode(3, 176, 112, 50), 1);  // a size change makes it again
  EXPECT_EQ(calls_.made, 2);
  // The encoder for the old size is closed when its successor takes over.
  EXPECT_EQ(calls_.closes, 1);
  EXPECT_EQ(Encode(3, 176, 112, 50, false, /*recreate=*/true), 1);
  EXPECT_EQ(calls_.made, 3);
  EXPECT_EQ(Encode(4, 176, 112, 50), 1);  // another channel has its own
  EXPECT_EQ(calls_.made, 4);
  set_.Release();
  // Four were made and two were closed on replacement; Release closes the remaining two, of
  // channels 3 and 4.
  EXPECT_EQ(calls_.closes, 4);
}

TEST_F(EncoderSetTest, ABandwidthLeavesTheQualityToTheEncoder) {
  EXPECT_EQ(Encode(0, 352, 240, 50, false, false, 96), 1);
  EXPECT_EQ(calls_.lastBandwidth, 96);
  // The caller asked for quality 50, but with a bandwidth of 96 the encoder is given 0.
  EXPECT_EQ(calls_.lastQuality, 0);
}

TEST_F(EncoderSetTest, AnEncoderThatCannotBeHadIsAFailureNotAFrame) {
  noMemory_ = true;
  EXPECT_EQ(Encode(0, 352, 240, 50), -1);
  noMemory_ = false;
  calls_.failInit = true;
  EXPECT_EQ(Encode(0, 352, 240, 50), -1);
  calls_.failInit = false;
  // The result 1 means a key frame was asked for, as from a new encoder: neither failure leaves
  // the channel stuck.
  EXPECT_EQ(Encode(0, 352, 240, 50), 1);
}

TEST(EncoderSetCodec, EncodesA422PictureThatDecodes) {
  CEncoderSet set;
  set.Initialize();
  std::vector<uint8_t> picture(352 * 240 * 2);
  // The cast keeps the low eight bits, so byte 37 is 259 - 256 = 3.
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint8_t>(i * 7);
  std::vector<uint8_t> output(1244260);
  auto decoder = codecs::Mpeg4Decoder::Create();
  ASSERT_TRUE(decoder);
  for (int frame = 0; frame < 3; ++frame) {
    // Set again for each frame, since the last call left that frame's size in it.
    int length = static_cast<int>(output.size());
    const int r = set.Encode(6, 0, picture.data(), 352, 240, 1, output.data(), &length, 70, false,
                             256, 0, false);
    EXPECT_EQ(r, frame == 0 ? 1 : 0);
    ASSERT_GT(length, 0);
    // One decoder takes all three frames in order, because those after the key frame build on
    // earlier ones.
    ASSERT_TRUE(decoder->Decode(output.data(), static_cast<size_t>(length)));
    EXPECT_EQ(decoder->width(), 352);
    EXPECT_EQ(decoder->height(), 240);
  }
}

// The live senders scale a 4:2:2 picture straight into 4:2:0 planes; the
// encoder makes of them the very frames it makes of the scaled 4:2:2 picture
// (whose colour it converts with the same rounded mean).
TEST(EncoderSetCodec, PlanesFromTheDownScalerEncodeAsTheScaled422Picture) {
  std::vector<uint8_t> camera(704 * 480 * 2);
  uint32_t noise = 7;
  for (size_t i = 0; i < camera.size(); ++i) {
    noise = noise * 1664525u + 1013904223u;
    // A row is 704 * 2 = 1408 bytes, so the ramp runs from 0 to 175 and the noise adds 0 to 15.
    // The sum stays at or below 190 and never wraps.
    camera[i] = static_cast<uint8_t>((i % 1408) / 8 + (noise >> 28));
  }
  std::vector<uint8_t> scaled(352 * 240 * 2), planes(352 * 240 * 3 / 2);
  ASSERT_TRUE(rgate::ScaleLivePicture(1, camera.data(), 704, 480, scaled.data(), 352, 240));
  ASSERT_TRUE(rgate::ScaleLivePictureToYuv420(camera.data(), 704, 480, 352, 240, 240, planes.data()));
  // Separate sets give each input its own encoder with the same history, so later frames can be
  // compared too.
  CEncoderSet packed, planar;
  std::vector<uint8_t> fromPacked(1244260), fromPlanes(1244260);
  for (int frame = 0; frame < 3; ++frame) {
    int packedLength = static_cast<int>(fromPacked.size());
    int planarLength = static_cast<int>(fromPlanes.size());
    ASSERT_EQ(packed.Encode(6, 0, scaled.data(), 352, 240, 1, fromPacked.data(), &packedLength, 70,
                            false, 256, 0, false),
              frame == 0 ? 1 : 0);
    ASSERT_EQ(planar.Encode(6, 0, planes.data(), 352, 240, CEncoderSet::kFormatYuv420,
                            fromPlanes.data(), &planarLength, 70, false, 256, 0, false),
              frame == 0 ? 1 : 0);
    ASSERT_GT(planarLength, 0);
    // Only the bytes written are compared; the vectors' sizes make a difference in length fail as
    // well.
    EXPECT_EQ(std::vector<uint8_t>(fromPlanes.begin(), fromPlanes.begin() + planarLength),
              std::vector<uint8_t>(fromPacked.begin(), fromPacked.begin() + packedLength))
        << "frame " << frame;
  }
}

}  // namespace
