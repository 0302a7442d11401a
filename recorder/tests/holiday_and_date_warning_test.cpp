// Today's holiday table from the cameras' entries, and when the date warning
// falls due.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/win/tests/temp_root.h"
#include "recorder/date_warning.h"
#include "recorder/holiday_table.h"

namespace recorder {
namespace {

// Checks the holiday table and the date warning against fixed dates, so the results do not depend
// on the day the tests run. Configuration text goes into a temporary file, Update reads it for a
// day built here, and the modes are read back hour by hour. The date warning needs no file: a
// start time is computed from date and time fields and then compared with chosen moments around
// the end of the term.
win::SYSTEMTIME Day(int year, int month, int day) {
  win::SYSTEMTIME t{};
  t.wYear = static_cast<uint16_t>(year);
  t.wMonth = static_cast<uint16_t>(month);
  t.wDay = static_cast<uint16_t>(day);
  return t;
}

class HolidayTableTest : public ::testing::Test {
 protected:
  // The temporary stream closes at the end of its statement, so the text is on disk before
  // ConfigFile gets the path. Each call overwrites the same file, including the one behind a
  // ConfigFile returned earlier.
  dvr::config::ConfigFile Ini(const std::string& text) {
    const auto path = root_.path() / "halvane.dat";
    std::ofstream(path) << text;
    return dvr::config::ConfigFile(path);
  }
  // The camera's 24 modes as text, "." for an hour left to the week.
  std::string Hours(int camera) const {
    std::string hours;
    for (int h = 0; h < CHolidayTable::kHours; ++h) {
      const int mode = table_.Mode(camera, h);
      // One character per hour keeps positions equal to hours, which holds for modes 0 to 9 only.
      hours += mode < 0 ? '.' : static_cast<char>('0' + mode);
    }
    return hours;
  }
  TempRoot root_;
  CHolidayTable table_;
};

TEST_F(HolidayTableTest, ExactDateWinsOverAnyYearInEitherOrder) {
  const std::string anyYear = "0000-12-25:" + std::string("1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1");
  const std::string exact = "2026-12-25:" + std::string("2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2");
  // Camera1 lists the any-year entry first and Camera2 the exact one; both must end with mode 2.
  // Section numbers start at 1 and table indexes at 0, so Camera1 is read back as Hours(0).
  const auto file = Ini("[Camera1]\nHoliday_Count=2\nHoliday_Data_1=" + anyYear +
                        "\nHoliday_Data_2=" + exact + "\n[Camera2]\nHoliday_Count=2\n"
                        "Holiday_Data_1=" + exact + "\nHoliday_Data_2=" + anyYear +
                        "\n[Camera3]\nHoliday_Count=1\nHoliday_Data_1=" + anyYear +
                        "\n[Camera4]\nHoliday_Count=1\nHoliday_Data_1=0,1,2,3,4,5,6,7,8,9\n"
                        "[Camera5]\nHoliday_Count=1\nHoliday_Data_1=2026-12-25:0,1,2,3,4,5,6,7,8,9\n"
                        "[Camera6]\nHoliday_Count=1\nHoliday_Data_1=02026-12-25:1\n");
  ASSERT_TRUE(table_.Update(Day(2026, 12, 25), file));
  EXPECT_EQ(Hours(0), std::string(24, '2'));
  EXPECT_EQ(Hours(1), std::string(24, '2'));
  EXPECT_EQ(Hours(2), std::string(24, '1'));  // any year
  EXPECT_EQ(Hours(3), std::string(24, '.'));  // no date field
  EXPECT_FALSE(table_.IsHoliday(3));
  EXPECT_EQ(Hours(4), "0123456789..............");  // hours 10..23 follow the week
  EXPECT_TRUE(table_.IsHoliday(4));
  EXPECT_EQ(Hours(5), std::string(24, '.'));  // a date of 11 characters is not used
  EXPECT_EQ(table_.Mode(32, 0), -1);
  // Hours run from 0 to 23; hour 24 gives the same -1 as an hour without a holiday mode.
  EXPECT_EQ(table_.Mode(0, 24), -1);
}

TEST_F(HolidayTableTest, RebuiltOnlyWhenTheDayChanges) {
  const auto file = Ini("[Camera1]\nHoliday_Count=1\nHoliday_Data_1=0000-12-25:3\n");
  EXPECT_TRUE(table_.Update(Day(2026, 12, 25), file));
  EXPECT_EQ(table_.Mode(0, 0), 3);
  // The empty configuration would clear mode 3 if it were read, so the mode surviving shows that
  // Update stopped at the unchanged day.
  EXPECT_FALSE(table_.Update(Day(2026, 12, 25), Ini("")));  // same day: kept
  EXPECT_EQ(table_.Mode(0, 0), 3);
  EXPECT_TRUE(table_.Update(Day(2026, 12, 26), file));
  EXPECT_EQ(table_.Mode(0, 0), -1);
  EXPECT_FALSE(table_.IsHoliday(0));
  table_.Invalidate();  // a new initialisation reads the entries again
  // The day is still the 26th, so only the Invalidate call makes this Update return true.
  EXPECT_TRUE(table_.Update(Day(2026, 12, 26), file));
}

TEST(DateWarning, DueAfterTheTermCountedFromTheStartTime) {
  const int32_t date[3] = {2026, 3, 10};
  const int32_t time[2] = {15, 30};
  const auto start = DateWarningStart(date, time);
  ASSERT_TRUE(start.has_value());
  std::tm local{};
  localtime_r(&*start, &local);
  EXPECT_EQ(local.tm_hour, 15);
  EXPECT_EQ(local.tm_min, 30);
  // The term is 30 days of 86400 seconds, 2592000 in all. The warning is not due one second before
  // start plus term, and is due from that very second on.
  const std::time_t term = 30 * 86400;
  EXPECT_FALSE(DateWarningDue(true, 30, start, *start + term - 1));
  EXPECT_TRUE(DateWarningDue(true, 30, start, *start + term));
  EXPECT_TRUE(DateWarningDue(true, 30, start, *start + term + 1));
  EXPECT_FALSE(DateWarningDue(false, 30, start, *start + term + 1));  // DATEWARNING_USE 0
  // No start date yet, or none that is a date: never due.
  const int32_t unset[3] = {0, 0, 0};
  // Month 13 must be rejected, not carried over into January 2027 as mktime would do.
  const int32_t bad[3] = {2026, 13, 1};
  EXPECT_FALSE(DateWarningStart(unset, time).has_value());
  EXPECT_FALSE(DateWarningStart(bad, time).has_value());
  EXPECT_FALSE(DateWarningDue(true, 30, std::nullopt, *start + term));
}

}  // namespace
}  // namespace recorder
