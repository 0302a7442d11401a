/*
 * Checks the rules an export rests on, without recordings. The sound tests feed made-up headers to
 * the padding and catch-up functions, where a CatchUpState carries the count of a ten-second
 * window from frame to frame. The naming test creates files to force numbered names. The last test
 * starts a real run on an empty system folder, to see that a failed run reports itself and leaves
 * the object ready for another.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <numeric>
#include <vector>

#include "platform/win/tests/temp_root.h"
#include "replay/export/export_audio.h"
#include "replay/export/export_names.h"
#include "replay/export/export_run.h"

namespace replay::exporting {
namespace {

using recstore::tagSAVEPARAM;
using win::SYSTEMTIME;

// The date and minute are fixed, because the catch-up cases differ in second and length alone.
tagSAVEPARAM Sound(int second, uint32_t length) {
  tagSAVEPARAM h{};
  h.audio = 1;
  h.time = {2026, 3, 0, 28, 23, 58, static_cast<uint16_t>(second), 0};
  h.dataLength = length;
  h.totalLength = length;
  return h;
}

// Padding is given per whole block of 3552 bytes: 4 for AVI and 130 for the MP4 formats. 7104 is
// two blocks and so gets 8 or 260, while 3553 is no multiple and gets none.
TEST(ExportAudio, PaddingTable) {
  struct Case {
    ExportFormat format;
    uint32_t length, padding;
  } cases[] = {
      {ExportFormat::kAvi, 3552, 4},       {ExportFormat::kAvi, 7104, 8},
      {ExportFormat::kMp4, 3552, 130},     {ExportFormat::kPackage, 7104, 260},
      {ExportFormat::kMp4, 3553, 0},       {ExportFormat::kMp4, 0, 0},
      {ExportFormat::kAvi, 2000, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AudioPadding(c.format, c.length), c.padding) << c.length;
}

TEST(ExportAudio, PaddingRepeatsTheLastBytesWithinTheBuffer) {
  std::vector<uint8_t> buffer(3552 + 130);
  // The values wrap at 256, but the last 130 bytes all differ, so padding copied from a wrong
  // offset would show.
  std::iota(buffer.begin(), buffer.begin() + 3552, 0);
  tagSAVEPARAM h = Sound(5, 3552);
  ASSERT_TRUE(PadAudioFrame(ExportFormat::kMp4, h, buffer));
  EXPECT_EQ(h.dataLength, 3682u);
  EXPECT_EQ(h.totalLength, 3682u);
  EXPECT_TRUE(std::equal(buffer.begin() + 3552, buffer.end(), buffer.begin() + 3552 - 130));

  // A buffer without room for the padding: the frame stays as it is.
  std::vector<uint8_t> tight(3552 + 129, 7);
  tagSAVEPARAM t = Sound(5, 3552);
  EXPECT_FALSE(PadAudioFrame(ExportFormat::kMp4, t, tight));
  EXPECT_EQ(t.dataLength, 3552u);
  EXPECT_EQ(tight.back(), 7);
  // A length past the buffer itself.
  tagSAVEPARAM past = Sound(5, 7104);
  EXPECT_FALSE(PadAudioFrame(ExportFormat::kAvi, past, tight));
}

// Multiples of 2000 or 2018 expect 80 frames per window, multiples of 3556 or 3682 expect 45. The
// two large lengths fix the precedence: 2018 wins over 3556, and 3556 wins over 2000. An unpadded
// 3552 fits no family, so padding has to come before the count.
TEST(ExportAudio, LengthFamilies) {
  struct Case {
    uint32_t length;
    int expected;
  } cases[] = {
      {2000, 80}, {6000, 80}, {3556, 45},  {3682, 45},      {7364, 45},
      {1'778'000, 45},  // a multiple of 2,000 and of 3,556
      {2018, 80}, {3'588'004, 80},  // of 2,018 and of 3,556
      {508, 0},   {3552, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpectedAudioFrames(c.length), c.expected) << c.length;
}

// Feeds `count` frames of one second and length; the extra copies of each.
struct Step {
  int second;
  uint32_t length;
  int count;
};

// The state is the caller's and goes on from step to step. The index in the result is the frame's
// number over all steps, which is how the test below finds the frames that closed a window.
std::vector<int> Feed(ExportFormat format, const std::vector<Step>& steps, CatchUpState& state) {
  std::vector<int> extras;
  for (const Step& s : steps)
    for (int i = 0; i < s.count; ++i) extras.push_back(AudioCatchUp(format, Sound(s.second, s.length), state));
  return extras;
}

TEST(ExportAudio, CatchUpCopiesFromTheSecondShortWindowOn) {
  CatchUpState state;
  // Window 10..19 gets 78 frames of the 80 expected: the run's first short
  // window, no copies. The next (79 frames) is short by 1: one copy; then
  // short by 4: more than 3, none; a full window: none.
  const std::vector<int> extras =
      Feed(ExportFormat::kAvi,
           {{10, 2000, 1}, {11, 2000, 77}, {20, 2000, 1}, {21, 2000, 78}, {30, 2000, 1},
            {31, 2000, 75}, {40, 2000, 1}, {41, 2000, 79}, {50, 2000, 1}},
           state);
  std::vector<int> copies;
  for (size_t i = 0; i < extras.size(); ++i)
    if (extras[i] != 0) copies.push_back(static_cast<int>(i));
  // Frame 0 closes the empty window the run opened with (80 short, the
  // first short window, no copies); frame 78 closes 78 frames (short by 2,
  // the second short window: 2 copies); frame 157 closes 79 (1 copy).
  EXPECT_EQ(copies, (std::vector<int>{78, 157}));
  EXPECT_EQ(extras[78], 2);
  EXPECT_EQ(extras[157], 1);
  // The window of 76 frames is 4 short and gets no copies, but it still counts as short. The
  // window of 80 is full and does not.
  EXPECT_EQ(state.shortfallWindows, 4);  // the empty one, 78, 79 and 76 frames
  EXPECT_EQ(state.windowSecond, 50);
  // The frame at second 50 closed the window before it and is itself the first of the new one.
  EXPECT_EQ(state.windowCount, 1);
}

TEST(ExportAudio, CatchUpCases) {
  struct Case {
    const char* what;
    ExportFormat format;
    // In the order frames counted, the window's second, short windows so far. {78, 20, 1} with a
    // 2000-byte frame at second 30 is 2 short of 80 and not the first short window, so 2 copies
    // are due; with 0 as the last value none would be.
    CatchUpState before;
    Step frame;
    // At second 0 the MP4 formats get one copy even after a full window of 80, if the length is a
    // multiple of 2000. It does not add to the shortfall: with 79 counted the result is still 1,
    // not 2.
    int extra;
  } cases[] = {
      {"same second as the window", ExportFormat::kMp4, {3, 20, 5}, {20, 2000, 1}, 0},
      {"second not a multiple of ten", ExportFormat::kMp4, {3, 20, 5}, {25, 2000, 1}, 0},
      {"first short window", ExportFormat::kMp4, {78, 20, 0}, {30, 2000, 1}, 0},
      {"second short window", ExportFormat::kMp4, {78, 20, 1}, {30, 2000, 1}, 2},
      {"short by more than 3", ExportFormat::kMp4, {76, 20, 1}, {30, 2000, 1}, 0},
      {"45 expected, 43 counted", ExportFormat::kAvi, {43, 20, 1}, {30, 3556, 1}, 2},
      {"no family", ExportFormat::kAvi, {0, 20, 1}, {30, 508, 1}, 0},
      {"second 0 in MP4", ExportFormat::kMp4, {80, 50, 1}, {0, 4000, 1}, 1},
      {"second 0 in a package", ExportFormat::kPackage, {80, 50, 1}, {0, 2000, 1}, 1},
      {"second 0 in AVI", ExportFormat::kAvi, {80, 50, 1}, {0, 2000, 1}, 0},
      {"second 0, length not of 2,000", ExportFormat::kMp4, {80, 50, 1}, {0, 3682, 1}, 0},
      {"second 0, short window", ExportFormat::kMp4, {79, 50, 1}, {0, 2000, 1}, 1},
  };
  for (const Case& c : cases) {
    CatchUpState state = c.before;
    EXPECT_EQ(AudioCatchUp(c.format, Sound(c.frame.second, c.frame.length), state), c.extra)
        << c.what;
  }
  // Pictures: no copies, the counters untouched.
  CatchUpState state{78, 20, 1};
  // The same state and second would give a sound frame 2 copies, so the 0 comes from the audio
  // flag.
  tagSAVEPARAM picture = Sound(30, 2000);
  picture.audio = 0;
  EXPECT_EQ(AudioCatchUp(ExportFormat::kMp4, picture, state), 0);
  EXPECT_EQ(state.windowCount, 78);
}

// Milliseconds carry into the second, 10.999 to 11.000, but not into the minute: 59.999 has no
// next time, and the MP4 writer stops its copies there.
TEST(ExportAudio, CopyTimes) {
  struct Case {
    int second, ms;
    std::optional<std::pair<int, int>> next;
  } cases[] = {
      {10, 500, std::pair{10, 501}},
      {10, 999, std::pair{11, 0}},
      {59, 998, std::pair{59, 999}},
      {59, 999, std::nullopt},
  };
  for (const Case& c : cases) {
    const SYSTEMTIME t{2026, 3, 0, 28, 23, 59, static_cast<uint16_t>(c.second),
                       static_cast<uint16_t>(c.ms)};
    const auto next = NextCopyTime(t);
    ASSERT_EQ(next.has_value(), c.next.has_value()) << c.second << "." << c.ms;
    if (next) {
      EXPECT_EQ(next->wSecond, c.next->first);
      EXPECT_EQ(next->wMilliseconds, c.next->second);
      EXPECT_EQ(next->wMinute, 59);
    }
  }
}

TEST(ExportNames, AnExistingFileIsNeverReplaced) {
  TempRoot root;
  // The clip crosses midnight, yet the name holds times of day without a date. The 950
  // milliseconds are cut off and not rounded up, so the name begins with 23_58_21.
  const SYSTEMTIME first{2026, 3, 0, 28, 23, 58, 21, 950}, last{2026, 3, 0, 29, 0, 2, 0, 0};
  // Looks at the folder anew on each call, so creating the file just named pushes the next call on
  // to _1 and then _2.
  const auto name = [&] { return FreeExportName(root.path(), 0, first, last, "avi"); };
  EXPECT_EQ(name(), root.path() / "Cam01[23_58_21-00_02_00].avi");
  std::ofstream(name()) << "earlier export";
  EXPECT_EQ(name(), root.path() / "Cam01[23_58_21-00_02_00]_1.avi");
  std::ofstream(name()) << "another";
  EXPECT_EQ(name(), root.path() / "Cam01[23_58_21-00_02_00]_2.avi");
  // Camera numbers in names count from one, so index 11 becomes Cam12. Equal first and last times
  // are allowed, as in a clip of one frame.
  EXPECT_EQ(FreeExportName(root.path(), 11, first, first, "mp4"),
            root.path() / "Cam12[23_58_21-23_58_21].mp4");
}

TEST(ExportRun, RecordingsThatDoNotOpenEndTheRunAndSaySo) {
  TempRoot root;  // a system folder without recordings
  std::vector<std::string> lines;
  // The worker thread fills the list, so it is read only after Wait has joined that thread. run is
  // declared after lines and is thus destroyed first, while the list still exists.
  CExportRun run([&](const std::string& line) { lines.push_back(line); });
  ExportRequest request;
  request.folder = root.path();
  request.cameras[0] = true;
  request.format = ExportFormat::kMp4;
  ASSERT_TRUE(run.Start(request));
  run.Wait();
  EXPECT_FALSE(run.running());
  // The opening line and the error: this way out returns before the closing line.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "The recordings cannot be opened: nothing exported");
  EXPECT_TRUE(run.madeFiles().empty());
  // Works because the failed run cleared running_ too; Start then joins the old thread itself.
  EXPECT_TRUE(run.Start(request));  // a new run is taken
  run.Wait();
}

}  // namespace
}  // namespace replay::exporting
