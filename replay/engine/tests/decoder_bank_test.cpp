// The frame decoders: the picture size of every size code the recorder
// writes, decoder set-up only when a stream's size or codec changes, and
// nothing decoded for the old codecs.

#include "common/playback/decoder_bank.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <utility>

#include "recorder/channel/image_size_code.h"
#include "common/playback/image_size.h"
#include "common/playback/tests/encoded_frames.h"

namespace replay {
namespace {

using testing::EncodedFrame;
using testing::EncodeStream;
using testing::PictureHeader;

std::pair<int, int> SizeOf(int code, int flag, int codec) {
  int w = -1, h = -1;
  GetImageSize(code, &w, &h, flag, codec);
  return {w, h};
}

// Every size the recorder stores a code for (with the camera type that
// matters for 720 x 288: 0 board, 1 network camera), and what the players
// make of the code: the nominal size (flag 1 for none of the narrowing
// codecs) and the width the MPEG-4 and post-filtered decoders of codecs 5,
// 6 and 8 use (flag 1).
TEST(ImageSize, EverySizeTheRecorderWritesComesBackFromItsCode) {
  struct Row {
    int width, height, type;
    int code;
    int width5, width6, width8;  // flag 1 with codec 5, 6, 8
  } const rows[] = {
      {320, 240, 0, 0, 320, 320, 320},  {352, 288, 0, 1, 352, 352, 352},
      {640, 240, 0, 2, 640, 640, 640},  {640, 480, 0, 4, 640, 640, 640},
      {704, 576, 0, 5, 704, 704, 704},  {360, 288, 0, 6, 360, 360, 360},
      {352, 240, 0, 7, 352, 352, 352},  {720, 480, 0, 8, 704, 720, 720},
      {720, 240, 0, 9, 704, 720, 704},  {720, 576, 0, 12, 704, 720, 720},
      {720, 288, 0, 13, 704, 704, 704}, {720, 288, 1, 14, 720, 720, 720},
      {704, 480, 0, 15, 704, 704, 704}, {704, 240, 0, 16, 704, 704, 704},
      {160, 120, 0, 17, 160, 160, 160}, {176, 144, 0, 19, 176, 176, 176},
      {176, 112, 0, 20, 176, 176, 176}, {180, 144, 0, 21, 180, 180, 180},
      {180, 112, 0, 22, 180, 180, 180}, {368, 240, 0, 23, 368, 368, 352},
      {368, 288, 0, 24, 368, 368, 352}, {160, 112, 0, 25, 160, 160, 160},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.width) + "x" + std::to_string(r.height));
    const int code = channel::GetImageSizeCode(r.width, r.height, r.type);
    EXPECT_EQ(code, r.code);
    for (int codec : {0, 1, 5, 6, 7, 8})
      EXPECT_EQ(SizeOf(code, 0, codec), std::make_pair(r.width, r.height)) << codec;
    EXPECT_EQ(SizeOf(code, 1, 5), std::make_pair(r.width5, r.height));
    EXPECT_EQ(SizeOf(code, 1, 6), std::make_pair(r.width6, r.height));
    EXPECT_EQ(SizeOf(code, 1, 8), std::make_pair(r.width8, r.height));
    EXPECT_EQ(SizeOf(code, 1, 7), std::make_pair(r.width, r.height));
  }
  // 704 x 288 shares code 13 with the board's 720 x 288: its decoders take
  // it at 704.
  EXPECT_EQ(channel::GetImageSizeCode(704, 288, 0), 13);
  EXPECT_EQ(SizeOf(13, 1, 5), std::make_pair(704, 288));
}

TEST(ImageSize, CodesTheRecorderDoesNotWriteAndUnknownCodes) {
  const std::map<int, std::pair<int, int>> sizes = {
      {3, {704, 288}}, {10, {320, 240}}, {11, {720, 288}}, {18, {160, 112}},
      {26, {320, 240}}, {255, {320, 240}}, {-1, {320, 240}}};
  for (const auto& [code, size] : sizes) EXPECT_EQ(SizeOf(code, 0, 6), size) << code;
  EXPECT_EQ(SizeOf(11, 1, 8), std::make_pair(704, 288));
  EXPECT_EQ(SizeOf(11, 1, 6), std::make_pair(720, 288));
}

class DecoderBankTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    small_ = new std::vector<EncodedFrame>(EncodeStream(352, 240, 1));
    wide_ = new std::vector<EncodedFrame>(EncodeStream(704, 288, 1));
    narrow_ = new std::vector<EncodedFrame>(EncodeStream(368, 240, 1));
  }
  static void TearDownTestSuite() {
    delete small_;
    delete wide_;
    delete narrow_;
  }
  static std::vector<EncodedFrame>* small_;
  static std::vector<EncodedFrame>* wide_;
  static std::vector<EncodedFrame>* narrow_;
  std::vector<uint8_t> picture_ = std::vector<uint8_t>(720 * 576 * 3);
};
std::vector<EncodedFrame>* DecoderBankTest::small_ = nullptr;
std::vector<EncodedFrame>* DecoderBankTest::wide_ = nullptr;
std::vector<EncodedFrame>* DecoderBankTest::narrow_ = nullptr;

TEST_F(DecoderBankTest, SetsADecoderUpOnlyWhenItsStreamChangesSizeOrCodec) {
  struct Step {
    int camera, codec, code;
    std::vector<EncodedFrame>* stream;
    int width, height;
    int setups0, setups1;  // of cameras 0 and 1 after the step
  } const steps[] = {
      {0, 6, 7, small_, 352, 240, 0, 0},    // the size and codec it was made for
      {1, 6, 7, small_, 352, 240, 0, 0},
      {0, 6, 11, wide_, 704, 288, 1, 0},    // size: 720 x 288 of codec 6 is 704 wide
      {1, 6, 7, small_, 352, 240, 1, 0},    // the other camera's stream goes on
      {0, 5, 11, wide_, 704, 288, 2, 0},    // codec
      {0, 5, 11, wide_, 704, 288, 2, 0},
      {1, 8, 23, narrow_, 368, 240, 2, 1},  // post-filtered: its own decoder, nominal size
      {0, 6, 7, small_, 352, 240, 3, 1},
      {1, 8, 23, narrow_, 368, 240, 3, 1},
      {1, 8, 7, small_, 352, 240, 3, 2},    // post-filtered: size
  };
  CDecoderBank bank(PostFilterSettings{});
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    const Step& s = steps[i];
    const EncodedFrame& f = s.stream->front();  // a key frame: it decodes after any set-up
    const recstore::tagSAVEPARAM h =
        PictureHeader(s.camera, s.codec, s.code, f.key, uint32_t(f.data.size()));
    int width = 0, height = 0, flag = 77;
    EXPECT_EQ(bank.Decode(&h, f.data.data(), picture_.data(), &width, &height, &flag), 1);
    EXPECT_EQ(width, s.width);
    EXPECT_EQ(height, s.height);
    EXPECT_EQ(flag, 77) << "the flag is not written";
    EXPECT_EQ(bank.Setups(0), s.setups0);
    EXPECT_EQ(bank.Setups(1), s.setups1);
  }
  EXPECT_EQ(bank.Pictures(0) + bank.Pictures(1), int(std::size(steps)));
}

TEST_F(DecoderBankTest, OldCodecsAndOutOfRangeCamerasDecodeNothing) {
  CDecoderBank bank(PostFilterSettings{});
  CDecoderSet set(PostFilterSettings{});
  const EncodedFrame& f = small_->front();
  for (int codec : {0, 1, 2, 3, 9}) {
    const recstore::tagSAVEPARAM h = PictureHeader(0, codec, 7, true, uint32_t(f.data.size()));
    int width = 0, height = 0;
    EXPECT_EQ(bank.Decode(&h, f.data.data(), picture_.data(), &width, &height, nullptr), 0);
    EXPECT_EQ(set.Decode(&h, f.data.data(), picture_.data(), &width, &height, nullptr), 0);
  }
  const recstore::tagSAVEPARAM h = PictureHeader(32, 6, 7, true, uint32_t(f.data.size()));
  EXPECT_EQ(bank.Decode(&h, f.data.data(), picture_.data(), nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(bank.Pictures(0) + set.Pictures(), 0);
}

TEST_F(DecoderBankTest, TheSingleSetDecodesEveryCameraWithOneDecoder) {
  CDecoderSet set(PostFilterSettings{});
  int width = 0, height = 0;
  for (int camera : {0, 5}) {
    const EncodedFrame& f = small_->front();
    const recstore::tagSAVEPARAM h = PictureHeader(camera, 6, 7, true, uint32_t(f.data.size()));
    EXPECT_EQ(set.Decode(&h, f.data.data(), picture_.data(), &width, &height, nullptr), 1);
  }
  const EncodedFrame& f = wide_->front();
  const recstore::tagSAVEPARAM h = PictureHeader(3, 6, 11, true, uint32_t(f.data.size()));
  EXPECT_EQ(set.Decode(&h, f.data.data(), picture_.data(), &width, &height, nullptr), 1);
  EXPECT_EQ(width, 704);
  EXPECT_EQ(set.Setups(), 1);
  EXPECT_EQ(set.Pictures(), 3);
}

TEST(PostFilterSettings, ReadFromSectionSystemWithTheirDefaults) {
  const std::filesystem::path ini =
      std::filesystem::temp_directory_path() / ("replay-ini-" + std::to_string(::getpid()));
  std::filesystem::remove(ini);
  PostFilterSettings s = ReadPostFilterSettings(ini);
  EXPECT_EQ(s.threshold, 73);
  EXPECT_EQ(s.edgeDetect, 1);
  {
    std::ofstream(ini) << "[system]\nthreshold=40\nEdgeDetect=0\n";
  }
  s = ReadPostFilterSettings(ini);
  EXPECT_EQ(s.threshold, 40);
  EXPECT_EQ(s.edgeDetect, 0);
  std::filesystem::remove(ini);
}

}  // namespace
}  // namespace replay
