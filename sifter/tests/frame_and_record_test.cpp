// The frame tables, the decoder's size rules and stills, the engine's text
// rule and the bytes of the records it writes, fed frames by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "platform/codecs/jpeg.h"
#include "platform/codecs/vidpack.h"
#include "platform/win/tests/temp_root.h"
#include "sifter/search_engine.h"
#include "sifter/still_file.h"

namespace sifter {
namespace {

TEST(SearchFrame, CodecLettersAndResolutionCharacters) {
  const std::pair<int, char> letters[] = {{1, 'H'}, {2, 'M'}, {3, 'V'}, {5, 'E'}, {6, 'S'},
                                          {7, 'D'}, {8, 'L'}, {0, 'J'}, {4, 'J'}, {9, 'J'}};
  for (auto [codec, letter] : letters) EXPECT_EQ(CodecLetter(codec), letter) << codec;
  EXPECT_EQ(ResolutionChar(7), '7');
  EXPECT_EQ(ResolutionChar(10), 'a');
  EXPECT_EQ(ResolutionChar(15), 'f');
  EXPECT_EQ(ResolutionChar(16), 'g');
  struct Case {
    char resolution, letter;
    int width, height;
  } sizes[] = {{'0', 'E', 320, 240}, {'7', 'E', 352, 240}, {'2', 'J', 640, 240},
               {'d', 'E', 720, 288}, {'d', 'S', 704, 288}, {'f', 'E', 704, 480},
               {'g', 'E', 704, 240}, {'a', 'E', 99, 77},   {'z', 'E', 320, 240}};
  for (const Case& c : sizes) {
    int w = 99, h = 77;
    PictureSizeOf(c.resolution, c.letter, w, h);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(c.width, c.height)) << c.resolution;
  }
}

tagSEARCH_FRAME_HEADER Header(char letter, char resolution, int width, int height, int length) {
  tagSEARCH_FRAME_HEADER h{};
  h.time = {2026, 3, 0, 28, 23, 59, 30, 250};
  h.codec = letter;
  h.resolution[0] = resolution;
  h.width = static_cast<uint16_t>(width);
  h.height = height;
  h.dataLength = length;
  h.keyFlag = 1;
  h.listFlag = 1;
  return h;
}

TEST(FrameDecoder, PicturesThatDoNotFitAreRefused) {
  CFrameDecoder decoder;
  std::vector<uint8_t> raw(16 * 8 * 3, 90);
  // 'N' needs width x height x 3 bytes within its length.
  EXPECT_TRUE(decoder.Prepare(Header('N', 'a', 16, 8, static_cast<int>(raw.size())), raw.data()));
  EXPECT_FALSE(decoder.Prepare(Header('N', 'a', 16, 9, static_cast<int>(raw.size())), raw.data()));
  EXPECT_EQ(decoder.pictureLength(), 0u);
  EXPECT_FALSE(decoder.Prepare(Header('N', 'a', 16, 8, kFrameBufferBytes + 1), raw.data()));
  // A JPEG larger than the picture buffer.
  std::vector<uint8_t> big(1000 * 600 * 3, 128), jpeg;
  ASSERT_TRUE(codecs::EncodeJpeg(codecs::PixelLayout::Bgr24BottomUp, 1000, 600, big.data(), 50, jpeg));
  EXPECT_FALSE(decoder.Prepare(Header('J', '0', 0, 0, static_cast<int>(jpeg.size())), jpeg.data()));
  // 'M' has no decoder here.
  EXPECT_FALSE(decoder.Prepare(Header('M', '7', 352, 240, 10), raw.data()));
}

TEST(FrameDecoder, BoardFramesShowNarrowAndSoftwareFramesTopDown) {
  std::vector<uint8_t> picture(720 * 480 * 3, 100);
  CVidpackDll encoder;
  ASSERT_EQ(encoder.MPEG4EncodeInit(720, 480, 1, 0, 0, 0), 1);
  std::vector<uint8_t> frame(720 * 480 * 3);
  int length = static_cast<int>(frame.size());
  ASSERT_GE(encoder.MPEG4Encode(picture.data(), frame.data(), 720, 480, &length, 0, 1, 80), 0);
  CFrameDecoder decoder;
  ASSERT_TRUE(decoder.Prepare(Header('E', '8', 720, 480, length), frame.data()));
  EXPECT_EQ(decoder.width(), 720);
  EXPECT_EQ(decoder.shownWidth(), 704);
  EXPECT_FALSE(decoder.topDown());
  ASSERT_TRUE(decoder.Prepare(Header('S', '8', 720, 480, length), frame.data()));
  EXPECT_EQ(decoder.shownWidth(), 720);
  EXPECT_TRUE(decoder.topDown());
}

TEST(StillFile, FieldPicturesAreSavedAtTwiceTheirHeight) {
  TempRoot root;
  std::vector<uint8_t> field(640 * 240 * 3);
  for (size_t i = 0; i < field.size(); ++i) field[i] = static_cast<uint8_t>(i / (640 * 3));
  const StillPicture still = StillOf(field.data(), 640, 240, false, '2');
  ASSERT_EQ(still.height, 480);
  EXPECT_EQ(still.pixels[640 * 3 * 2], 1);  // row 2 repeats row 1
  const std::filesystem::path bmp = root.path() / "field.bmp";
  ASSERT_TRUE(WriteStill(bmp, still, 'J', Header('J', '2', 640, 240, 0)));
  std::ifstream in(bmp, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_GE(bytes.size(), 54u);
  int32_t height = 0;
  std::memcpy(&height, &bytes[22], 4);
  EXPECT_EQ(height, 480);
  EXPECT_EQ(bytes.size(), 54u + 640 * 3 * 480);
  EXPECT_FALSE(WriteStill(root.path() / "field.jpeg", still, 'J', Header('J', '2', 640, 240, 0)));
  // 'a' pictures double both ways, the pixels between two their mean.
  const uint8_t quarter[2 * 1 * 3] = {10, 10, 10, 30, 30, 30};
  const StillPicture doubled = StillOf(quarter, 2, 1, false, 'a');
  EXPECT_EQ(doubled.width, 4);
  EXPECT_EQ(doubled.pixels[3], 20);
}

// JPEG frames of flat grey, fed to the engine as the worker would.
class EngineFrames : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(engine.results().Create()); }
  std::vector<uint8_t> Grey(uint8_t value) {
    std::vector<uint8_t> picture(64 * 48 * 3, value), jpeg;
    EXPECT_TRUE(codecs::EncodeJpeg(codecs::PixelLayout::Bgr24BottomUp, 64, 48, picture.data(), 95, jpeg));
    return jpeg;
  }
  void Feed(const std::vector<uint8_t>& jpeg, int key, const recstore::tagTEXT_HEADER* text = nullptr,
            const char* words = nullptr) {
    tagSEARCH_FRAME_HEADER h = Header(0, 'a', 64, 48, static_cast<int>(jpeg.size()));
    h.codec = 0;  // a stored codec number: 'J'
    h.keyFlag = key;
    h.textFlag = text ? 1 : 0;
    engine.OnSearchFrame(h, jpeg.data(), text, words);
  }
  TempRoot root;
  CSearchEngine engine;
};

TEST_F(EngineFrames, TheTextRuleAndTheRecordsWritten) {
  const std::vector<uint8_t> grey = Grey(10);  // below the change threshold: no motion hit
  recstore::tagTEXT_HEADER text{};
  text.marker = 0x0202;
  text.textLength = 5;
  text.show = 1;
  Feed(grey, 1);                   // a key frame: written, not a hit
  Feed(grey, 0, &text, "TOTAL");   // the first with this header: no hit
  EXPECT_EQ(engine.hitCount(), 0);
  Feed(grey, 0, &text, "TOTAL");   // the same 80 bytes again: a hit
  EXPECT_EQ(engine.hitCount(), 1);
  EXPECT_EQ(engine.display().frameText(), "TOTAL");  // drawn over the hit when the pane is painted
  Feed(grey, 0);                   // no text, no motion: not written

  // Record 0: the key frame, no text header; record 1: the text hit, linked to it.
  const std::optional<ResultRecord> key = engine.results().Read(0);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->head.keyFrameLink, -1);
  EXPECT_EQ(key->head.extraBlocks, 0);
  EXPECT_EQ(key->head.frame.codec, 'J');
  EXPECT_EQ(key->head.frame.textFlag, 0);
  EXPECT_FALSE(key->textHeader);
  const int64_t second = 72 + static_cast<int64_t>(grey.size());
  const std::optional<ResultRecord> hit = engine.results().Read(second);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->head.keyFrameLink, 0);
  EXPECT_EQ(hit->head.frame.textFlag, 1);
  ASSERT_TRUE(hit->textHeader);
  EXPECT_EQ(hit->text, "TOTAL");
  EXPECT_EQ(engine.results().size(), second + 72 + static_cast<int64_t>(grey.size()) + 80 + 5);
  // Shown, the hit carries its text to be drawn over the picture; the key frame none.
  ASSERT_TRUE(engine.ShowRecord(second));
  EXPECT_EQ(engine.display().frameText(), "TOTAL");
  ASSERT_TRUE(engine.ShowRecord(0));
  EXPECT_EQ(engine.display().frameText(), "");

  // The bytes of the hit's record: header fields at their offsets.
  std::ifstream in(engine.results().path(), std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  const uint8_t* r = bytes.data() + second;
  int32_t link, extras, codec, length, textFlag, keyFlag, listed;
  std::memcpy(&link, r, 4);
  std::memcpy(&extras, r + 4, 4);
  std::memcpy(&codec, r + 8 + 24, 4);
  std::memcpy(&length, r + 8 + 28, 4);
  std::memcpy(&textFlag, r + 8 + 32, 4);
  std::memcpy(&keyFlag, r + 8 + 44, 4);
  std::memcpy(&listed, r + 8 + 48, 4);
  EXPECT_EQ(link, 0);
  EXPECT_EQ(extras, 0);
  EXPECT_EQ(codec, 'J');
  EXPECT_EQ(length, static_cast<int32_t>(grey.size()));
  EXPECT_EQ(textFlag, 1);
  EXPECT_EQ(keyFlag, 0);
  EXPECT_EQ(listed, 1);
  EXPECT_EQ(r[8 + 36], 'a');
  const uint8_t* textHeader = r + 72 + grey.size();
  EXPECT_EQ(textHeader[4], 5);  // text length
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(textHeader + 80), 5), "TOTAL");
}

TEST_F(EngineFrames, ARecordThatDoesNotReadIsRefused) {
  EXPECT_FALSE(engine.results().Read(0));
  Feed(Grey(200), 1);
  EXPECT_TRUE(engine.results().Read(0));
  EXPECT_FALSE(engine.results().Read(1));   // not a record's start: too short to read whole
  EXPECT_FALSE(engine.results().Read(-5));
  EXPECT_FALSE(engine.ShowRecord(12345));
}

}  // namespace
}  // namespace sifter
