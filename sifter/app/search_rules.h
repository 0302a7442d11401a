#pragma once
// The rules of the search dialog that need no window: the percent values
// typed into the panel, the range a search may cover and the result
// player's steps over the listed hits.

#include <string>

#include "platform/win/systime.h"

namespace sifter::app {

// The first 9 characters read as a decimal number; text without leading
// digits reads as 0.
int ReadPercent(const std::string& text);
inline bool PercentValid(int value) { return value >= 0 && value <= 100; }

// A search may start when its start is not later than now, its end not
// before its start, and a camera is chosen.
bool SearchRangeValid(const win::SYSTEMTIME& start, const win::SYSTEMTIME& end, const win::SYSTEMTIME& now,
                      bool cameraChosen);

// The to-time the panels fill in: the same hour at 59:59.999.
win::SYSTEMTIME EndOfHour(const win::SYSTEMTIME& time);

// One step of the result player over `hits` rows: skip + 1 rows on or
// back. The new position, held at the last or first row; `ended` when the
// play stops there.
int PlayStep(int position, int hits, int skip, bool forward, bool* ended);

}  // namespace sifter::app
