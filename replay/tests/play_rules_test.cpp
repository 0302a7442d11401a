// The play panel's speeds and the sound pacing: the tables as the settings
// give them, the step of each speed index and the gap of each sample length.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/win/tests/temp_root.h"
#include "replay/frame_info.h"
#include "replay/play_speed.h"

namespace replay {
namespace {

// The expected steps read the tables from the far end: index i takes entry 9 - i, so with multi
// set index 0 gives speed2's last entry, 12, and index 9 its first, -8. An index outside 0 to 9
// gives step 1, while the text stays 10 - index without a clamp, "11" for -1.
TEST(PlaySpeed, IndexGivesStepAndText) {
  PlaySettings s;
  s.speed2 = ParseSpeedTable("-8,-6,-4,-2,1,3,5,7,9,12");
  struct Case {
    int index;
    bool multi;
    int step;
    const char* text;
    int sleepMs;
  } cases[] = {
      {5, false, 1, "5", 0},    {0, false, 10, "10", 0},  {9, false, -4, "1", 120},
      {4, false, 2, "6", 0},    {6, false, -1, "4", 30},  {0, true, 12, "10", 0},
      {9, true, -8, "1", 240},  {10, false, 1, "0", 0},   {-1, true, 1, "11", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SpeedStep(s, c.index, c.multi), c.step) << c.index << (c.multi ? " multi" : "");
    EXPECT_EQ(SpeedText(c.index), c.text) << c.index;
    // Backward steps wait 30 ms per unit, so -4 gives 120 and -8 gives 240; forward steps give 0.
    EXPECT_EQ(SleepAfterStep(c.step), c.sleepMs) << c.index;
  }
}

TEST(PlaySpeed, TablesAndGapsFromTheSettings) {
  TempRoot root;
  // Each unnamed stream is destroyed at the end of its statement, so the file is flushed and
  // closed before ReadPlaySettings opens it.
  std::ofstream(root.path() / "Replay.ini") << "[SYSTEM]\nPlaySpeed1=1, 2 ,3\nPlaySpeed2=x\n[DEBUG]\nSleepShow=3\n";
  std::ofstream(root.path() / "halvane.dat") << "[SYSTEM]\nPlaySound_GAP1=100\nPlaySound_GAP4=600\n";
  const PlaySettings s = ReadPlaySettings(root.path() / "Replay.ini", root.path() / "halvane.dat");
  EXPECT_EQ(s.speed1, (SpeedTable{1, 2, 3, -1, 1, 2, 4, 6, 8, 10}));  // the rest as the defaults
  EXPECT_EQ(s.speed2, kDefaultSpeeds);
  EXPECT_EQ(s.sleepShow, 3);
  const PlaySettings none = ReadPlaySettings(root.path() / "none.ini", root.path() / "none.dat");
  EXPECT_EQ(none.speed1, kDefaultSpeeds);

  // The file sets 100 and 600; 222 and 270 are defaults, as the checks on none confirm. The sizes
  // straddle the limits: 3999 gives 100 but 4000 gives 270, 8191 gives 270 but 8192 gives 600.
  struct Case {
    int bytes, gap;
  } cases[] = {{3552, 222}, {3551, 100}, {0, 100}, {3999, 100}, {4000, 270},
               {8192, 600}, {8191, 270}, {4 * 1000, 270}, {2032, 100}};  // 1,000 bytes of G.721: 4,000
  for (const Case& c : cases) EXPECT_EQ(SoundGap(s.gaps, c.bytes), c.gap) << c.bytes;
  EXPECT_EQ(SoundGap(none.gaps, 3552), 222);
  EXPECT_EQ(SoundGap(none.gaps, 5000), 270);
}

TEST(FrameInfo, StatusFieldsAndPacing) {
  EXPECT_EQ(TimeFieldText(9, 5, 3), "09:05:03");
  EXPECT_EQ(ByteFieldText(8123), "(8123 Byte)");
  EXPECT_EQ(EventKindText(0), 18);
  EXPECT_EQ(EventKindText(4), 18);
  EXPECT_EQ(EventKindText(6), 22);
  EXPECT_FALSE(EventKindText(7));
  EXPECT_EQ(CodecFieldText(5), "(MPEG)");
  EXPECT_EQ(CodecFieldText(2), "(JPEG)");
  EXPECT_EQ(CodecFieldText(8), "(MPEG4)");
  EXPECT_FALSE(CodecFieldText(7));
  // The last two arguments can override the measured size: 720 x 576 becomes 704*576 with 8 but
  // stays 720*576 with 6.
  EXPECT_EQ(SizeFieldText(720, 288, 5, 6), "704*288");
  EXPECT_EQ(SizeFieldText(720, 576, 7, 8), "704*576");
  EXPECT_EQ(SizeFieldText(720, 576, 7, 6), "720*576");
  EXPECT_EQ(SizeFieldText(352, 240, 2, 5), "352*480");

  auto at = [](int h, int m, int s, int ms, int year = 2026) {
    win::SYSTEMTIME t{};
    t.wYear = static_cast<uint16_t>(year), t.wHour = static_cast<uint16_t>(h);
    t.wMinute = static_cast<uint16_t>(m), t.wSecond = static_cast<uint16_t>(s);
    t.wMilliseconds = static_cast<uint16_t>(ms);
    return t;
  };
  EXPECT_EQ(PacingDelayMs(at(10, 0, 0, 100), at(10, 0, 0, 400)), 300);
  EXPECT_EQ(PacingDelayMs(at(10, 0, 0, 400), at(10, 0, 0, 100)), 300);  // backward alike
  // The wait is capped at one second, though the times lie 5000 ms apart.
  EXPECT_EQ(PacingDelayMs(at(10, 0, 0, 0), at(10, 0, 5, 0)), 1000);
  EXPECT_EQ(PacingDelayMs(at(10, 0, 0, 0, 0), at(10, 0, 0, 500)), 0);   // no previous frame
}

}  // namespace
}  // namespace replay

#include "replay/cpu_load.h"

namespace replay {
namespace {

TEST(CpuLoad, ShareOfBusyTimeBetweenSamples) {
  TempRoot root;
  const std::filesystem::path stat = root.path() / "stat";
  std::ofstream(stat) << "cpu  100 0 100 700 100 0 0 0 0 0\ncpu0 1 2 3\n";
  // The constructor takes the baseline, 1000 jiffies in total. The next sample totals 1400 with
  // idle and waiting up 50 each, so 300 of 400 were busy: 75.
  CCpuLoad load(stat);
  // 400 more jiffies, 100 of them idle or waiting.
  std::ofstream(stat) << "cpu  300 0 200 750 150 0 0 0 0 0\n";
  EXPECT_DOUBLE_EQ(load.GetCpuLoad(), 75.0);
  std::ofstream(stat) << "cpu  300 0 200 750 150 0 0 0 0 0\n";
  // The previous call moved the baseline, so equal counters must give 0 rather than divide by
  // zero.
  EXPECT_DOUBLE_EQ(load.GetCpuLoad(), 0.0);  // no time passed
  std::filesystem::remove(stat);
  // A missing file gives -1, distinct from an idle 0.
  EXPECT_DOUBLE_EQ(load.GetCpuLoad(), -1.0);
}

}  // namespace
}  // namespace replay
