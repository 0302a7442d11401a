// The decisions of the core timers: automatic shutdown, log-off, spot output.
#include <gtest/gtest.h>

#include "recorder/timer_rules.h"

namespace recorder {
namespace {

// Gives the timer rules made-up clock times, tick counts and cameras and checks their answers at
// the edges, so no test waits for real time. The date is fixed, and the weekday is set apart from
// it.
win::SYSTEMTIME At(int dayOfWeek, int hour, int minute, int second) {
  win::SYSTEMTIME t{};
  t.wYear = 2024;
  t.wMonth = 3;
  t.wDay = 4;
  t.wDayOfWeek = static_cast<uint16_t>(dayOfWeek);
  t.wHour = static_cast<uint16_t>(hour);
  t.wMinute = static_cast<uint16_t>(minute);
  t.wSecond = static_cast<uint16_t>(second);
  return t;
}

TEST(RecorderTimerRules, AutoShutdownOnItsDayHourAndMinute) {
  dvr::config::tagSHUTDOWN_TIME entries[7] = {};
  entries[1] = {2, 3, 0};  // Monday 03:00
  EXPECT_TRUE(AutoShutdownDue(entries, At(1, 3, 0, 0)));
  EXPECT_TRUE(AutoShutdownDue(entries, At(1, 3, 0, 59)));
  EXPECT_FALSE(AutoShutdownDue(entries, At(1, 3, 1, 0)));
  EXPECT_FALSE(AutoShutdownDue(entries, At(2, 3, 0, 0)));  // Tuesday
  // Sunday at midnight is all zeros, just like an unused entry, so it is the time that could match
  // by accident.
  EXPECT_FALSE(AutoShutdownDue(entries, At(0, 0, 0, 0)));  // unused entries never match
}

TEST(RecorderTimerRules, LogoffAfterItsMinutesAcrossTheTickWrap) {
  // Exactly 60000 ms is not yet due; one more is.
  EXPECT_FALSE(LogoffDue(1, 1000, 61000));
  EXPECT_TRUE(LogoffDue(1, 1000, 61001));
  EXPECT_FALSE(LogoffDue(0, 1000, 10'000'000));
  EXPECT_FALSE(LogoffDue(1, 0, 10'000'000));  // no activity stored
  // The start lies 256 ticks before the wrap, so 60256 have passed.
  EXPECT_TRUE(LogoffDue(1, 0xFFFFFF00u, 60000));
}

TEST(RecorderTimerRules, SpotSequenceSkipsHiddenCamerasAndWraps) {
  auto shows = [](int camera) { return camera != 2 && camera != 3; };
  // The search begins at the given camera itself: 2 and 3 are hidden, so it wraps to 0.
  EXPECT_EQ(NextSpotCamera(2, 4, shows), 0);
  EXPECT_EQ(NextSpotCamera(1, 4, shows), 1);
  EXPECT_EQ(NextSpotCamera(0, 4, [](int) { return false; }), -1);
}

}  // namespace
}  // namespace recorder
