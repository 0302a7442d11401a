// The schedule check and the scheduler thread, on a fake clock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

#include "archiver/backup_scheduler.h"
#include "archiver/schedule_check.h"

namespace archiver {
namespace {

// The tm fields count years from 1900 and months from 0, so October 2026 is stored as 126 and 9.
// With tm_isdst at -1, mktime works out daylight saving for that date itself, which keeps the
// given hour as local wall time.
std::time_t Local(int y, int mo, int d, int h, int mi, int s) {
  std::tm tm{};
  tm.tm_year = y - 1900, tm.tm_mon = mo - 1, tm.tm_mday = d;
  tm.tm_hour = h, tm.tm_min = mi, tm.tm_sec = s;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

// An active entry for one weekday, where 1 is Monday as the dates below use it.
tagBACKUP_SCHEDULE Entry(int weekday, int hour, int minute) {
  tagBACKUP_SCHEDULE e;
  e.active = 1;
  e.hasStart = true;
  e.hour = hour, e.minute = minute;
  e.weekdays[size_t(weekday)] = 1;
  return e;
}

// 2026-10-26 is a Monday. The checks share the last start, in order.
TEST(ScheduleCheck, AnEntryAt0230OnMondays) {
  const std::vector<tagBACKUP_SCHEDULE> schedule = {Entry(1, 2, 30)};
  struct Step {
    const char* what;
    std::time_t now;
    bool running;
    int due;
  } steps[] = {
      {"Monday 02:29:50", Local(2026, 10, 26, 2, 29, 50), false, -1},
      {"Monday 02:30:05", Local(2026, 10, 26, 2, 30, 5), false, 0},
      {"the second check of that minute", Local(2026, 10, 26, 2, 30, 35), false, -1},
      {"Tuesday 02:30", Local(2026, 10, 27, 2, 30, 10), false, -1},
      {"next Monday while a job runs", Local(2026, 11, 2, 2, 30, 0), true, -1},
      {"next Monday's second check", Local(2026, 11, 2, 2, 30, 30), false, 0},
  };
  // Carried from step to step: a start at 02:30:05 is what keeps the check at 02:30:35 from
  // starting the entry again. The check made while a job runs must leave it alone, or the one 30
  // seconds later would be held back too.
  std::time_t last = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(DueScheduleEntry(schedule, s.now, &last, s.running), s.due);
    if (s.due >= 0) {
      EXPECT_EQ(last, s.now);
    }
  }
}

TEST(ScheduleCheck, TwoMinutesSinceTheLastStartAndOneEntryAPass) {
  const std::time_t now = Local(2026, 10, 26, 2, 30, 40);
  const std::vector<tagBACKUP_SCHEDULE> one = {Entry(1, 2, 30)};
  // The limit itself is enough: 119 seconds after the last start is too early, 120 is not.
  for (const auto& [since, due] : {std::pair{119, -1}, std::pair{120, 0}, std::pair{3600, 0}}) {
    std::time_t last = now - since;
    EXPECT_EQ(DueScheduleEntry(one, now, &last, false), due) << since << " s";
  }
  // Two entries due in the same minute: the first starts, the second is kept
  // out by the two-minute rule.
  std::vector<tagBACKUP_SCHEDULE> two = {Entry(1, 2, 30), Entry(1, 2, 30)};
  std::time_t last = 0;
  EXPECT_EQ(DueScheduleEntry(two, now, &last, false), 0);
  EXPECT_EQ(DueScheduleEntry(two, now + 20, &last, false), -1);
  // Inactive, or with no start time (never 00:00): never.
  two[0].active = 0;
  two[1] = Entry(1, 0, 0);
  two[1].hasStart = false;
  // Cleared so that the two-minute rule cannot be the reason for the -1 answers; only the inactive
  // flag and the absent start time are left.
  last = 0;
  EXPECT_EQ(DueScheduleEntry(two, now, &last, false), -1);
  // Hour and minute are both 0 here and match the second entry's fields, so only hasStart keeps it
  // from starting.
  EXPECT_EQ(DueScheduleEntry(two, Local(2026, 10, 26, 0, 0, 10), &last, false), -1);
}

// The thread reloads and checks on its own thread, once a pass; a stop ends
// it at once, whatever the interval.
TEST(BackupScheduler, PassesOnItsThreadAndStops) {
  const std::thread::id caller = std::this_thread::get_id();
  // The callbacks change these on the scheduler's thread while the test reads them, hence the
  // atomics.
  std::atomic<int> loads{0}, checks{0}, starts{0};
  std::atomic<bool> elsewhere{true};
  std::time_t last = 0;
  CBackupScheduler scheduler(
      [&] {
        ++loads;
        if (std::this_thread::get_id() == caller) elsewhere = false;
        return std::vector<tagBACKUP_SCHEDULE>{Entry(1, 2, 30)};
      },
      [&](std::vector<tagBACKUP_SCHEDULE> schedule, std::time_t now) {
        ++checks;
        if (DueScheduleEntry(schedule, now, &last, false) >= 0) ++starts;
      });
  std::atomic<int> tick{0};
  // The remainder keeps the time between 02:30:00 and 02:30:49, always less than two minutes after
  // the first start, so exactly one start is expected however many passes run.
  scheduler.SetClock([&] { return Local(2026, 10, 26, 2, 30, 0) + (tick++ % 50); });
  scheduler.SetInterval(std::chrono::milliseconds(2));
  scheduler.Start();
  // Bounds the wait, so a thread that makes no passes fails the checks below and does not hang the
  // test.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (checks < 5 && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  scheduler.Stop();
  EXPECT_FALSE(scheduler.Running());
  EXPECT_GE(checks.load(), 5);
  // Compared only after the stop, since in the middle of a pass the schedule may be loaded but not
  // yet checked.
  EXPECT_EQ(loads.load(), checks.load());
  EXPECT_TRUE(elsewhere);
  EXPECT_EQ(starts.load(), 1) << "many checks in the minute, one start";

  // Also shows that a stopped scheduler can start again. With an hour between passes, a stop that
  // waited for the interval to run out would miss the two-second limit.
  scheduler.SetInterval(std::chrono::hours(1));
  scheduler.Start();
  const auto before = std::chrono::steady_clock::now();
  scheduler.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
}

}  // namespace
}  // namespace archiver
