/*
 * Checks the order of date parts for each format mode and the signed number of seconds between two
 * times given as separate fields.
 */
#include "common/date_time_text.h"

#include <gtest/gtest.h>

namespace dvr {

namespace {

TEST(DateTimeTextTest, EachModeWritesItsOrder) {
  std::tm time{};
  // std::tm counts years from 1900 and months from 0.
  time.tm_year = 2024 - 1900;
  time.tm_mon = 3 - 1;
  time.tm_mday = 7;
  time.tm_hour = 9;
  time.tm_min = 5;
  time.tm_sec = 3;
  EXPECT_EQ(FormatDateTimeByMode(1, time), "2024-03-07 09:05:03");
  EXPECT_EQ(FormatDateTimeByMode(2, time), "07-03-2024 09:05:03");
  EXPECT_EQ(FormatDateTimeByMode(3, time), "03-07-2024 09:05:03");
  EXPECT_EQ(FormatDateTimeByMode(0, time), "03-07-2024 09:05:03") << "any other mode is M-D-Y";
}

TEST(DateTimeTextTest, TimeDifferences) {
  struct Case {
    int first[6];
    int second[6];
    int seconds;
  };
  // The result is second minus first, so a reversed pair is negative. The third row spans one
  // minute plus the whole of 29 February. A zero year on either side gives 1000, whatever the
  // other fields hold.
  const Case cases[] = {
      {{2024, 3, 7, 10, 0, 0}, {2024, 3, 7, 10, 1, 0}, 60},
      {{2024, 3, 7, 10, 1, 0}, {2024, 3, 7, 10, 0, 0}, -60},
      {{2024, 2, 28, 23, 59, 30}, {2024, 3, 1, 0, 0, 30}, 86400 + 60},  // leap day
      {{0, 3, 7, 10, 0, 0}, {2024, 3, 7, 10, 1, 0}, 1000},
      {{2024, 3, 7, 10, 0, 0}, {0, 0, 0, 0, 0, 0}, 1000},
  };
  for (const Case& c : cases) {
    const int* a = c.first;
    const int* b = c.second;
    EXPECT_EQ(
        GetTimeDiffSeconds(a[0], a[1], a[2], a[3], a[4], a[5], b[0], b[1], b[2], b[3], b[4], b[5]),
        c.seconds)
        << a[0] << "-" << a[1] << "-" << a[2] << " to " << b[0] << "-" << b[1] << "-" << b[2];
  }
}

}  // namespace

}  // namespace dvr
