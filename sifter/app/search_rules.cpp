/*
 * Checks the typed values and the time range, and works out the player's next row, all without
 * touching a window.
 */
#include "sifter/app/search_rules.h"

#include <cstdlib>

namespace sifter::app {
namespace {

std::time_t SecondsOf(const win::SYSTEMTIME& t) {
  // The millisecond is left out, so times compare by whole seconds; one that cannot be converted
  // counts as 0.
  return win::TimeTFromSystemTime(win::MakeSystemTime(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond))
      .value_or(0);
}

}  // namespace

int ReadPercent(const std::string& text) {
  // Nine characters give at most 999999999, which fits an int.
  const long value = std::strtol(text.substr(0, 9).c_str(), nullptr, 10);
  return static_cast<int>(value);
}

bool SearchRangeValid(const win::SYSTEMTIME& start, const win::SYSTEMTIME& end, const win::SYSTEMTIME& now,
                      bool cameraChosen) {
  return cameraChosen && SecondsOf(start) <= SecondsOf(now) && SecondsOf(end) >= SecondsOf(start);
}

win::SYSTEMTIME EndOfHour(const win::SYSTEMTIME& t) {
  return win::MakeSystemTime(t.wYear, t.wMonth, t.wDay, t.wHour, 59, 59, 999);
}

int PlayStep(int position, int hits, int skip, bool forward, bool* ended) {
  const int step = (skip < 0 ? 0 : skip) + 1;
  const int last = hits > 0 ? hits - 1 : 0;
  int next = forward ? position + step : position - step;
  *ended = false;
  // With 10 hits and skip 2, row 4 goes to 7, then 10 is held at 9 and ends.
  if (forward && next >= last) {
    next = last;
    *ended = true;
  } else if (!forward && next <= 0) {
    next = 0;
    *ended = true;
  }
  return next;
}

}  // namespace sifter::app
