/*
 * Checks the clock and text helpers against the C library and against fixed strings. The calendar
 * conversion is compared with gmtime_r, the local clock with localtime_r, and the text builder
 * with the exact characters it should leave in a caller's buffer. The local clock depends on an
 * offset that is prepared beforehand, so that call comes first.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

#include "common/signal_safe_clock.h"
#include "common/signal_safe_text.h"

namespace dvr {

namespace {

TEST(SignalSafeTest, CivilTimeMatchesTheCLibrary) {
  // The moments sit on calendar edges: -1 is the last second of 1969, 951782400 and 951868799 are
  // the first and last second of 29 February 2000, and 4107542400 is 1 March 2100, a year without
  // a leap day. The last one ends the year 9999.
  const std::int64_t moments[] = {0,          -1,         951782400,  951868799,  1709802303,
                                  4107542400, 4102444799, -86400 * 366, 253402300799};
  for (std::int64_t moment : moments) {
    const std::time_t t = static_cast<std::time_t>(moment);
    std::tm expected{};
    ASSERT_NE(gmtime_r(&t, &expected), nullptr);
    const CivilTime got = CivilTimeFromEpoch(moment);
    // struct tm counts years from 1900 and months from 0, while CivilTime holds them as they are
    // written.
    EXPECT_EQ(got.year, expected.tm_year + 1900) << moment;
    EXPECT_EQ(got.month, expected.tm_mon + 1) << moment;
    EXPECT_EQ(got.day, expected.tm_mday) << moment;
    EXPECT_EQ(got.hour, expected.tm_hour) << moment;
    EXPECT_EQ(got.minute, expected.tm_min) << moment;
    EXPECT_EQ(got.second, expected.tm_sec) << moment;
  }
}

TEST(SignalSafeTest, LocalTimeUsesThePreparedOffset) {
  PrepareLocalTimeOffset();
  const std::time_t now = std::time(nullptr);
  const CivilTime got = SignalSafeLocalTime();
  std::tm local{};
  localtime_r(&now, &local);
  std::tm asUtc{};
  // timegm applies no time zone, so it turns the local fields into plain seconds. With an offset
  // of 3600 the result should be now + 3600. The two seconds of tolerance cover the time between
  // the two clock readings.
  asUtc.tm_year = got.year - 1900;
  asUtc.tm_mon = got.month - 1;
  asUtc.tm_mday = got.day;
  asUtc.tm_hour = got.hour;
  asUtc.tm_min = got.minute;
  asUtc.tm_sec = got.second;
  // The wall-clock reading, as seconds, equals now shifted by the local offset.
  EXPECT_LE(std::abs(static_cast<long>(timegm(&asUtc) - (now + local.tm_gmtoff))), 2);
}

TEST(SignalSafeTest, TextFormatsNumbersAndCutsAtTheEnd) {
  char buffer[96];
  SignalSafeText text(buffer, sizeof buffer);
  // The smallest value is the hard case, as its magnitude does not fit in a signed 64-bit number.
  text.AppendDecimal(std::numeric_limits<std::int64_t>::min()).AppendChar(' ');
  text.AppendDecimal(0).AppendChar(' ').AppendDecimalPadded(7, 4).AppendChar(' ');
  // The second argument is the least number of digits: 0x1a2b keeps its four although one is asked
  // for, and 0 is filled up to four. The 32 asked for on the next line give only the 16 digits a
  // 64-bit value has.
  text.AppendHex(0x1a2b, 1).AppendChar(' ').AppendHex(0, 4).AppendChar(' ');
  text.AppendHex(~std::uint64_t{0}, 32);
  EXPECT_EQ(std::string(text.Data()),
            "-9223372036854775808 0 0007 0x1a2b 0x0000 0xffffffffffffffff");
  EXPECT_EQ(text.Size(), std::string(text.Data()).size());

  char small[6];
  SignalSafeText cut(small, sizeof small);
  // Six bytes hold five characters and the terminator, so "fgh" is dropped.
  cut.Append("abcdefgh");
  EXPECT_EQ(std::string(cut.Data()), "abcde") << "cut, and still terminated";
}

}  // namespace

}  // namespace dvr
