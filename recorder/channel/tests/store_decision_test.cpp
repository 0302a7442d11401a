/*
 * Pins down, by tables, the steps between a camera's schedule and a stored frame. RecordingMode
 * picks the mode in force, DecideStore turns it and the camera's signals into save and flush, and
 * PassRateLimit holds the frame back until an interval has gone by, which SaveInterval derives
 * from a rate. The picture size codes are checked at the end. The functions are called with plain
 * values, so the cases do not depend on each other.
 */
#include "recorder/channel/store_decision.h"

#include <gtest/gtest.h>

#include "recorder/channel/image_size_code.h"

namespace channel {
namespace {

// Filled by position: the scheduled mode and the four signals go in, the three want fields are the
// expected answer.
struct DecisionCase {
  int mode;
  bool sensor, event, textEvent, moved;
  int wantMode;
  bool wantSave, wantFlush;
};

TEST(StoreDecision, Table) {
  const DecisionCase cases[] = {
      {1, false, false, false, false, 1, true, false},
      {1, true, true, false, false, 1, true, false},
      {2, false, true, false, false, 2, false, true},
      {2, true, false, false, false, 2, true, true},
      {3, true, false, false, false, 3, false, true},
      {3, false, true, false, false, 3, true, true},
      {3, false, true, true, false, 3, true, false},  // a text event flushes nothing
      {4, true, true, false, false, 4, false, false},
      {5, true, false, false, false, 5, true, true},
      {5, false, true, false, false, 5, true, true},
      {5, false, false, false, false, 5, false, true},
      {6, false, false, false, false, 6, false, true},
      {6, false, true, false, false, 6, true, true},
      {0, true, true, false, false, 0, false, false},  // unset hour
      // A moved camera is recorded continuously whatever the schedule.
      {4, false, false, false, true, 1, true, false},
      {3, false, false, false, true, 1, true, true},
  };
  for (const DecisionCase& c : cases) {
    const StoreDecision d = DecideStore(c.mode, c.sensor, c.event, c.textEvent, c.moved);
    // The mode is checked apart from save because a moved camera changes it: 4 goes in and 1 comes
    // out. The flush still depends on the scheduled mode, as the last two rows differ only there.
    EXPECT_EQ(d.mode, c.wantMode) << "mode " << c.mode;
    EXPECT_EQ(d.save, c.wantSave) << "mode " << c.mode << " sensor " << c.sensor << " event "
                                  << c.event << " moved " << c.moved;
    EXPECT_EQ(d.flush, c.wantFlush) << "mode " << c.mode;
  }
}

TEST(StoreDecision, RecordingModeOverrides) {
  EXPECT_EQ(RecordingMode(true, false, false, 4), 1);   // E-Record
  EXPECT_EQ(RecordingMode(false, true, true, 4), 1);    // manual beats a halted disk
  EXPECT_EQ(RecordingMode(false, false, true, 1), -1);  // halted disk
  // With no override the scheduled mode comes back unchanged.
  EXPECT_EQ(RecordingMode(false, false, false, 5), 5);
}

TEST(StoreDecision, SaveIntervals) {
  // The results fit 10000 / rate - 10 in whole numbers: 10000 / 30 is 333, less 10 is 323. At 989
  // the quotient is 10, which leaves 0.
  EXPECT_EQ(SaveInterval(1, 30), 323u);
  EXPECT_EQ(SaveInterval(1, 1), 9990u);
  EXPECT_EQ(SaveInterval(1, 989), 0u);
  EXPECT_EQ(SaveInterval(1, 990), 0u);
  // A first argument of 0 gives no interval, whatever the rate.
  EXPECT_EQ(SaveInterval(0, 30), 0u);
  // No rate (a missing key) means every frame, never a division by zero.
  EXPECT_EQ(SaveInterval(1, 0), 0u);
  EXPECT_EQ(SaveInterval(1, -3), 0u);
}

TEST(StoreDecision, RateLimit) {
  struct Case {
    int mode;
    bool save;
    uint32_t elapsed;
    bool want, wantPassed;
  };
  // normal interval 300, event interval 100
  const Case cases[] = {
      {1, true, 299, false, false}, {1, true, 300, true, true},
      {6, false, 299, false, false}, {6, false, 300, true, true},  // mode 6 saves at the normal rate
      {6, true, 100, true, true},   {6, true, 99, false, false},
      {3, true, 100, true, true},   {3, true, 50, false, false},
      {3, false, 5000, false, false}, {2, true, 100, true, true},
  };
  for (const Case& c : cases) {
    // Starts as true so that the rows expecting false prove that PassRateLimit writes it.
    bool passed = true;
    // An elapsed time equal to the interval passes: 300 does and 299 does not. In mode 3 without
    // save even 5000 is refused.
    EXPECT_EQ(PassRateLimit(c.mode, c.save, c.elapsed, 300, 100, &passed), c.want)
        << "mode " << c.mode << " elapsed " << c.elapsed;
    EXPECT_EQ(passed, c.wantPassed);
  }
}

TEST(ImageSizeCode, Table) {
  // The type decides only some sizes: 720x288 is 14 with type 1 and 13 with type 0. A size outside
  // the table gives 0, which is also the code of 320x240, so callers cannot tell the two apart.
  struct Case {
    int w, h, type, code;
  };
  const Case cases[] = {
      {320, 240, 0, 0},  {320, 999, 1, 0},  {352, 288, 0, 1},  {640, 240, 0, 2},
      {640, 480, 0, 4},  {704, 576, 0, 5},  {360, 288, 0, 6},  {352, 240, 0, 7},
      {720, 480, 0, 8},  {720, 240, 0, 9},  {720, 576, 0, 12}, {704, 288, 0, 13},
      {720, 288, 1, 14}, {720, 288, 0, 13}, {704, 480, 0, 15}, {704, 240, 0, 16},
      {160, 120, 0, 17}, {176, 144, 0, 19}, {176, 112, 0, 20}, {180, 144, 0, 21},
      {180, 112, 0, 22}, {368, 240, 0, 23}, {368, 288, 0, 24}, {160, 112, 0, 25},
      {1280, 720, 1, 0}, {0, 0, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetImageSizeCode(c.w, c.h, c.type), c.code) << c.w << "x" << c.h;
}

}  // namespace
}  // namespace channel
