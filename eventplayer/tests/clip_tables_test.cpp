// The clip window's tables: picture sizes by code and codec, the speed
// list, the caption, the jump texts it takes (command line and WM_COPYDATA
// record) and the camera rights of a user-store record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/config/user_store.h"
#include "common/records/program_arguments.h"
#include "eventplayer/camera_rights.h"
#include "eventplayer/clip_frame.h"
#include "eventplayer/clip_jump.h"
#include "eventplayer/clip_picture_size.h"
#include "eventplayer/play_speed.h"
#include "platform/win/tests/temp_root.h"

namespace eventplayer {
namespace {

// Codec 5 gets 704 where codecs 6 and 8 get 720 at codes 8, 9, 12 and 13, but code 14 gives it 720
// as well. Codes such as -1 and 200 fall back to 320 x 240.
TEST(ClipPictureSize, FollowsTheClipWindowsTableAcrossCodesAndCodecs) {
  struct Case {
    int code, codec, width, height;
  };
  const Case cases[] = {
      {13, 5, 704, 288}, {13, 6, 720, 288}, {13, 8, 720, 288}, {11, 5, 320, 240},
      {11, 6, 320, 240}, {11, 8, 320, 240}, {8, 5, 704, 480},  {8, 6, 720, 480},
      {9, 5, 704, 240},  {9, 8, 720, 240},  {12, 5, 704, 576}, {12, 6, 720, 576},
      {14, 5, 720, 288}, {7, 6, 352, 240},  {20, 6, 320, 240}, {21, 8, 320, 240},
      {22, 5, 320, 240}, {23, 8, 368, 240}, {24, 6, 368, 288}, {25, 6, 320, 240},
      {0, 6, 320, 240},  {-1, 6, 320, 240}, {200, 8, 320, 240}, {19, 5, 176, 144},
  };
  for (const Case& c : cases) {
    // Starting from zero makes a size that was never written fail the comparison.
    int width = 0, height = 0;
    ClipPictureSize(c.code, c.codec, &width, &height);
    EXPECT_EQ(width, c.width) << "code " << c.code << " codec " << c.codec;
    EXPECT_EQ(height, c.height) << "code " << c.code << " codec " << c.codec;
  }
}

TEST(PlaySpeed, TenEntriesFromSlowToFast) {
  // The values skip 0, which the player uses for a single step, so entry 4 is -1 and entry 5 is 1.
  const int values[] = {-5, -4, -3, -2, -1, 1, 2, 4, 6, 8};
  const int pausesMs[] = {150, 120, 90, 60, 30, 0, 0, 0, 0, 0};
  for (int i = 0; i < kSpeedEntries; ++i) {
    EXPECT_EQ(SpeedOfEntry(i), values[i]) << i;
    // The pause is taken from the entry's value, not its index: entry 1 is -4, which gives 4 x 30
    // = 120 ms.
    EXPECT_EQ(PauseAfterStep(SpeedOfEntry(i)).count(), pausesMs[i]) << i;
  }
  // The nearest index on either side of the list, -1 and 10, must give normal speed instead of
  // reading past the table.
  EXPECT_EQ(SpeedOfEntry(-1), 1);
  EXPECT_EQ(SpeedOfEntry(10), 1);
  EXPECT_EQ(SpeedEntryText(0), "1(slow)");
  EXPECT_EQ(SpeedEntryText(4), "5");
  EXPECT_EQ(SpeedEntryText(9), "10(fast)");
}

TEST(Caption, CameraCountedFromOneAndTheFramesTime) {
  recstore::tagSAVEPARAM header{};
  header.camera = 4;
  header.time.wHour = 13;
  header.time.wMinute = 5;
  header.time.wSecond = 7;
  header.time.wMilliseconds = 250;
  // Camera 4 reads CAM5, minute 5 and second 7 are padded to two digits, and the trailing space
  // belongs to the text.
  EXPECT_EQ(Caption(header), "CAM5  13:05:07 250 ");
}

// The marker and the show byte are each cleared in turn while the other stays valid, so neither
// alone is enough to have the text drawn.
TEST(ClipFrame, TextDrawnOnlyWithMarkerAndShowByteAndSizesTheBuffersHold) {
  recstore::tagTEXT_HEADER text{};
  text.marker = 0x0202;
  text.show = 1;
  EXPECT_TRUE(TextShown(text));
  text.show = 0;
  EXPECT_FALSE(TextShown(text));
  text.show = 1;
  text.marker = 0;
  EXPECT_FALSE(TextShown(text));

  recstore::tagSAVEPARAM header{};
  header.codec = 8;
  std::vector<uint8_t> picture(kScreenPictureBytes + 3, 0);
  EXPECT_TRUE(MakeClipFrame(header, picture.data(), 720, 576, nullptr, nullptr));
  EXPECT_TRUE(MakeClipFrame(header, picture.data(), 784, 720, nullptr, nullptr));  // exactly the buffer
  // At three bytes a pixel, one more column over 720 rows needs 2,160 bytes beyond the limit, so
  // the size has to be refused before the picture is read.
  EXPECT_FALSE(MakeClipFrame(header, picture.data(), 785, 720, nullptr, nullptr));
  EXPECT_FALSE(MakeClipFrame(header, picture.data(), 0, 240, nullptr, nullptr));
  EXPECT_FALSE(MakeClipFrame(header, picture.data(), 320, -240, nullptr, nullptr));

  // The text is cut to the header's length and to the most a frame holds.
  text.marker = 0x0202;
  // The length in the header wins over the terminator: 3 of the 6 characters are kept.
  text.textLength = 3;
  const std::string longText(6000, 'x');
  EXPECT_EQ(MakeClipFrame(header, picture.data(), 4, 4, &text, "abcdef")->text, "abc");
  // Here header and string agree on 6000, so only the frame's own limit can shorten the text.
  text.textLength = 6000;
  EXPECT_EQ(MakeClipFrame(header, picture.data(), 4, 4, &text, longText.c_str())->text.size(),
            kFrameTextBytes);
}

TEST(ClipFrame, BottomUpPicturesAreTurnedExceptForCodecs6And8) {
  // Two rows of one pixel: BGR blue on top in memory, red below.
  const uint8_t picture[] = {255, 0, 0, 0, 0, 255};
  // Codec 5 stores the bottom row first, so its second row in memory, the red one, must come out
  // on top; codecs 6 and 8 keep blue there.
  for (int codec : {5, 6, 8}) {
    recstore::tagSAVEPARAM header{};
    header.codec = uint8_t(codec);
    const QImage shown = MakeClipFrame(header, picture, 1, 2, nullptr, nullptr)->picture;
    const QColor top = shown.pixelColor(0, 0);
    EXPECT_EQ(top, codec == 5 ? QColor(Qt::red) : QColor(Qt::blue)) << codec;
  }
}

// The digits are year, month, day, hour, minute, second and a two-digit camera counted from 0, so
// with 4 cameras 02 is taken and 04 is the first refused.
TEST(ClipJump, SixteenDigitsOfARealDayAndACameraTheSystemHas) {
  EXPECT_EQ(ParseClipJump("2026032823595902", 4), (JumpTime{2026, 3, 28, 23, 59, 59, 2}));
  EXPECT_EQ(ParseClipJump("2026032823595931", 32), (JumpTime{2026, 3, 28, 23, 59, 59, 31}));
  // In turn: three cameras beyond the 4 present, 29 February in a common year, 31 April, hour 24,
  // 15 digits, 17 digits, 16 characters with hyphens among them, and no text.
  for (const char* text : {"2026032823595904", "2026032823595932", "2026032823595999",
                           "2026022900000000", "2026043100000000", "2026032824000000",
                           "202603282359590", "20260328235959020", "2026-03-28000000", ""}) {
    EXPECT_FALSE(ParseClipJump(text, 4)) << text;
  }
}

// Of the 20 bytes the last four, "1234", are dropped. A record of 10 bytes or a null pointer gives
// no text at all, even when the stated length is 16.
TEST(ClipJump, ACopyDataRecordGivesItsFirstSixteenBytes) {
  const std::string twenty = "20260329000100001234";
  EXPECT_EQ(JumpTextOfRecord(twenty.data(), 20), "2026032900010000");
  EXPECT_EQ(JumpTextOfRecord(twenty.data(), 16), "2026032900010000");
  EXPECT_FALSE(JumpTextOfRecord(twenty.data(), 10));
  EXPECT_FALSE(JumpTextOfRecord(nullptr, 16));
}

TEST(ClipCommandLine, SwitchesTheClipWindowTakes) {
  using dvr::records::IsHandOver;
  using dvr::records::ParseEventPlayerArguments;
  EXPECT_EQ(ParseEventPlayerArguments({}), dvr::records::ReplayCommand{});
  EXPECT_FALSE(IsHandOver({}));
  EXPECT_TRUE(IsHandOver({"1"}));
  // A lone "1" marks a hand-over but sets neither jump nor user, so it parses like an empty
  // command line.
  EXPECT_EQ(ParseEventPlayerArguments({"1"}), dvr::records::ReplayCommand{});
  const auto both = ParseEventPlayerArguments({"/D2026032823595902", "/Uann"});
  EXPECT_EQ(both.jump, "2026032823595902");
  EXPECT_EQ(both.user, "ann");
  EXPECT_EQ(ParseEventPlayerArguments({"/d2026032823595902", "/uann"}), both);
  // A value that is too long is cut, not refused: 300 characters come back as kMaxSwitchValue.
  const auto tooLong = ParseEventPlayerArguments({"/U" + std::string(300, 'u')});
  EXPECT_EQ(tooLong.user->size(), dvr::records::kMaxSwitchValue);
}

// Builds a user record whose third comma-separated field is the rights text, for example
// "ann,pw,01000001FFFFFFFF,0,0". The camera mask is the second group of eight hex digits in it.
std::string Record(const std::string& name, const std::string& rights) {
  return name + ",pw," + rights + ",0,0";
}

TEST(CameraRights, TheMaskOfTheRecordForTheCamerasTheSystemHas) {
  CameraRights all = RightsOfRecord(Record("ann", "01000001FFFFFFFF"), 32);
  EXPECT_EQ(all.count(), 32u);
  // FFEFFFFF lacks only 0x00100000, which is bit 20, so 31 of the 32 cameras remain.
  CameraRights no20 = RightsOfRecord(Record("ann", "01000001FFEFFFFF"), 32);
  EXPECT_FALSE(no20[20]);
  EXPECT_EQ(no20.count(), 31u);
  // Bits above the channel count grant nothing.
  EXPECT_EQ(RightsOfRecord(Record("ann", "01000001FFFFFFFF"), 4).count(), 4u);
  // Hex B is binary 1011: cameras 0, 1 and 3.
  CameraRights b = RightsOfRecord(Record("bob", "010000010000000B"), 4);
  EXPECT_TRUE(b[0] && b[1] && b[3]);
  EXPECT_FALSE(b[2]);
  // A record without a mask, or no record, grants nothing.
  EXPECT_EQ(RightsOfRecord(Record("ann", "01000001"), 32).count(), 0u);
  EXPECT_EQ(RightsOfRecord("ann", 32).count(), 0u);
}

TEST(CameraRights, OnlyTheUserOfExactlyThatNameHasAny) {
  TempRoot root("eventplayer-rights");
  dvr::config::UserStore store = dvr::config::UserStore::ForAllUser(0);
  // Asserted because the zero counts below would also come from a table that was not written.
  ASSERT_TRUE(store.WriteTable({Record("Ann", "01000001FFFFFFFF"), Record("bob", "010000010000000B")},
                               std::nullopt));
  EXPECT_EQ(LoadCameraRights(store, std::string("Ann"), 16).count(), 16u);
  EXPECT_EQ(LoadCameraRights(store, std::string("bob"), 16).count(), 3u);
  // The stored name is "Ann", so a difference in letter case alone already means no rights.
  EXPECT_EQ(LoadCameraRights(store, std::string("ann"), 16).count(), 0u);
  EXPECT_EQ(LoadCameraRights(store, std::string("carl"), 16).count(), 0u);
  // No user name at all is treated like an unknown one.
  EXPECT_EQ(LoadCameraRights(store, std::nullopt, 16).count(), 0u);
}

}  // namespace
}  // namespace eventplayer
