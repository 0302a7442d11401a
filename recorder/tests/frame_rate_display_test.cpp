// The saved-frame rates of FrameCount bit 0.
#include <gtest/gtest.h>

#include "recorder/frame_rate_display.h"

namespace recorder {
namespace {

TEST(FrameRateDisplay, CountsBecomeTheLastSecondsOnceASecondHasPassed) {
  CFrameRateDisplay rates;
  for (int i = 0; i < 5; ++i) rates.Count(2, true, 100 + i);
  rates.Count(2, false, 200);   // audio or motion
  rates.Count(9, true, 300);
  rates.Count(40, true, 300);   // no such camera: not counted
  auto lines = rates.Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, "SAVE = 0 f/sec");  // the first second is still running
  rates.Count(2, true, 1200);                    // the second is over
  lines = rates.Lines();
  EXPECT_EQ(lines[0].text, "SAVE = 6 f/sec");
  EXPECT_EQ(lines[1].text, " [2]=005,001");
  EXPECT_EQ(lines[1].x, 240);
  EXPECT_EQ(lines[1].y, 750);
  EXPECT_EQ(lines[2].text, " [9]=001,000");
  EXPECT_EQ(lines[2].x, 120);
  EXPECT_EQ(lines[2].y, 730);
  // The audio and motion count runs from 0 to 999 and round again.
  for (int i = 0; i < 999; ++i) rates.Count(3, false, 1300);
  EXPECT_EQ(rates.Lines()[2].text, " [3]=000,999");
  rates.Count(3, false, 1300);
  EXPECT_EQ(rates.Lines()[2].text, " [3]=000,000");
}

}  // namespace
}  // namespace recorder
