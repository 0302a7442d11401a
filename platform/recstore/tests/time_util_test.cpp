#include "platform/recstore/time_util.h"

#include <gtest/gtest.h>

namespace recstore {

// Day keys step over month, year and leap-day ends, and know their weekday,
// whatever the local zone.
TEST(DayKey, StepsAndWeekdays) {
  struct Case {
    uint32_t day, next, previous;
    int weekday;
  };
  const Case cases[] = {
      {20261231, 20270101, 20261230, 4},  // Thursday
      {20240228, 20240229, 20240227, 3},
      {20240301, 20240302, 20240229, 5},
      {20230301, 20230302, 20230228, 3},
      {20261219, 20261220, 20261218, 6},  // Saturday
      {20000101, 20000102, 19991231, 6},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NextDayKey(c.day), c.next) << c.day;
    EXPECT_EQ(PreviousDayKey(c.day), c.previous) << c.day;
    const SYSTEMTIME t = DayFromKey(c.day);
    EXPECT_EQ(t.wYear * 10000u + t.wMonth * 100u + t.wDay, c.day);
    EXPECT_EQ(t.wDayOfWeek, c.weekday) << c.day;
  }
}

}  // namespace recstore
