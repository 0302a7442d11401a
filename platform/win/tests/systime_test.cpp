/*
 * Pins down the tick, time stamp and calendar helpers with fixed values, with conversions there
 * and back, and with inputs that must be refused.
 */
#include "platform/win/systime.h"

#include <gtest/gtest.h>

#include <cstring>

namespace win {
namespace {

TEST(TickCount, DifferenceIsRightAcrossTheWrap) {
  struct Case {
    uint32_t later, earlier, diff;
  } cases[] = {
      {1500, 1000, 500},
      {0x00000010, 0xFFFFFFF0, 0x20},  // the count wrapped between the two
      {0, 0xFFFFFFFF, 1},
      {7, 7, 0},
  };
  // Unsigned subtraction modulo 2^32 gives the elapsed ticks even when later is the smaller
  // number: 0x10 - 0xFFFFFFF0 is 0x20.
  for (const auto& c : cases) EXPECT_EQ(TickDiff(c.later, c.earlier), c.diff);
  // "now > last + interval" written with the difference holds across the wrap.
  EXPECT_GT(TickDiff(0x00000100, 0xFFFFFF00), 0x100u);
}

TEST(TickCount, AdvancesWithSleep) {
  const uint32_t before = GetTickCount();
  Sleep(20);
  EXPECT_GE(TickDiff(GetTickCount(), before), 20u);
}

TEST(TimeStamp14, RoundTripsAndRejectsBadText) {
  const auto st = ParseTimeStamp14("20240229235958");
  ASSERT_TRUE(st);
  EXPECT_EQ(st->wYear, 2024);
  EXPECT_EQ(st->wMonth, 2);
  EXPECT_EQ(st->wDay, 29);
  EXPECT_EQ(st->wDayOfWeek, 4);  // a Thursday
  EXPECT_EQ(st->wHour, 23);
  EXPECT_EQ(st->wMinute, 59);
  EXPECT_EQ(st->wSecond, 58);
  EXPECT_EQ(FormatTimeStamp14(*st), "20240229235958");

  // In turn: 29 February outside a leap year, month 13, hour 24, 13 digits, 15 digits, a letter
  // among 14 characters, and no text.
  for (const char* bad : {"20230229000000", "20241301000000", "20240101240000",
                          "2024010100000", "202401010000000", "2024010100000x", ""}) {
    EXPECT_FALSE(ParseTimeStamp14(bad)) << bad;
  }
}

TEST(LocalTime, TimeTRoundTripAndRecordLayout) {
  const std::time_t t = 1718000000;  // mid-June 2024
  const SYSTEMTIME st = SystemTimeFromTimeT(t);
  EXPECT_EQ(TimeTFromSystemTime(st), t);
  EXPECT_EQ(FormatTimeStamp14(*ParseTimeStamp14(FormatTimeStamp14(st))), FormatTimeStamp14(st));

  SYSTEMTIME bad = st;
  bad.wMonth = 13;
  EXPECT_FALSE(TimeTFromSystemTime(bad));

  // The record crosses files as eight little-endian 16-bit fields.
  SYSTEMTIME known{2024, 6, 1, 10, 7, 8, 9, 10};
  unsigned char bytes[16];
  std::memcpy(bytes, &known, sizeof bytes);
  // 2024 is 0x07E8, so byte 0 holds 0xE8 and byte 1 holds 0x07. Byte 6 starts the fourth field,
  // the day, since the day of the week comes before it; byte 14 starts the milliseconds.
  EXPECT_EQ(bytes[0] | bytes[1] << 8, 2024);
  EXPECT_EQ(bytes[6], 10);
  EXPECT_EQ(bytes[14], 10);
}

}  // namespace
}  // namespace win
