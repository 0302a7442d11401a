// The export player's pacing with a fake wait: the gap between frames and
// each speed's wait.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "platform/recstore/tests/test_support.h"
#include "sifter/pacing.h"

namespace sifter {
namespace {

// A time of March.
recstore::SYSTEMTIME Time(int year, int day, int hour, int minute, int second, int ms) {
  return recstore::testing::MakeTime(year, 3, day, hour, minute, second, ms);
}

TEST(FrameGap, OfTwoFrameTimes) {
  struct Case {
    recstore::SYSTEMTIME a, b;
    int gap;
  } cases[] = {
      {Time(2026, 28, 23, 59, 59, 800), Time(2026, 28, 23, 59, 59, 400), 400},
      {Time(2026, 28, 23, 59, 59, 400), Time(2026, 28, 23, 59, 59, 800), 400},
      {Time(2026, 28, 12, 0, 0, 0), Time(2026, 28, 12, 0, 3, 0), 1000},   // capped
      {Time(2026, 28, 23, 59, 59, 900), Time(2026, 29, 0, 0, 0, 0), 1000},  // another day
      {Time(2025, 28, 12, 0, 0, 0), Time(2026, 28, 12, 0, 0, 100), 1000},  // another year
      {Time(0, 28, 12, 0, 0, 0), Time(2026, 28, 12, 0, 0, 100), 0},        // year 0
      {Time(2026, 28, 12, 0, 0, 100), Time(0, 0, 0, 0, 0, 0), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FrameGap(c.a, c.b), c.gap) << c.gap;
}

TEST(Pacing, EachSpeedWaitsTheGapAndItsOwnTime) {
  // Three frames: the first after a reset, one 400 ms later, one on the next day.
  const recstore::SYSTEMTIME frames[] = {Time(2026, 28, 23, 59, 59, 0), Time(2026, 28, 23, 59, 59, 400),
                                         Time(2026, 29, 0, 0, 0, 0)};
  struct Case {
    int speed;
    std::vector<int> waits;
  } cases[] = {
      {1, {0, 120, 400, 520, 1000, 1120}},
      {2, {0, 90, 400, 490, 1000, 1090}},
      {3, {0, 60, 400, 460, 1000, 1060}},
      {4, {0, 30, 400, 430, 1000, 1030}},
      {5, {0, 0, 400, 400, 1000, 1000}},
      {6, {100, 100, 100}},
      {7, {50, 50, 50}},
      {8, {30, 30, 30}},
      {9, {10, 10, 10}},
      {10, {1, 1, 1}},
      {11, {0, 0, 0}},
      {-1, {}},
  };
  for (const Case& c : cases) {
    std::vector<int> waits;
    CPacer pacer([&](int ms) { waits.push_back(ms); });
    pacer.ResetPacing();
    for (const recstore::SYSTEMTIME& t : frames) pacer.PaceFrame(c.speed, t);
    EXPECT_EQ(waits, c.waits) << "speed " << c.speed;
  }
}

TEST(Pacing, AResetForgetsTheFrameBefore) {
  std::vector<int> waits;
  CPacer pacer([&](int ms) { waits.push_back(ms); });
  pacer.PaceFrame(5, Time(2026, 28, 12, 0, 0, 0));
  pacer.ResetPacing();
  pacer.PaceFrame(5, Time(2026, 28, 12, 0, 0, 700));
  EXPECT_EQ(waits, (std::vector<int>{0, 0, 0, 0}));
}

TEST(Pacing, TheRealWaitSleepsToItsDeadline) {
  CPacer pacer;
  const auto wall = std::chrono::steady_clock::now();
  const std::clock_t cpu = std::clock();
  pacer.PaceFrame(6, Time(2026, 28, 12, 0, 0, 0));  // 100 ms
  const auto waited = std::chrono::steady_clock::now() - wall;
  EXPECT_GE(waited, std::chrono::milliseconds(100));
  // Asleep rather than spinning: far less processor time than the wait.
  EXPECT_LT(static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC, 0.05);
}

}  // namespace
}  // namespace sifter
