/*
 * Turns a start state into the dialog's list entries and chosen entries back into a time and
 * camera; the minus one on month and day here is undone by the plus one there.
 */
#include "replay/go_to_time.h"

#include <cstdint>

namespace replay {

GoToEntries Preselect(const GoToStart& s) {
  GoToEntries e;
  e.year = s.year > 0 ? s.year : s.now.wYear;
  e.month = (s.month > 0 ? s.month : s.now.wMonth) - 1;
  e.day = (s.day > 0 ? s.day : s.now.wDay) - 1;
  // Midnight and minute 0 are real choices, so zero counts as given here, while a zero date part
  // counts as unset.
  e.hour = s.hour >= 0 ? s.hour : s.now.wHour;
  e.minute = s.minute >= 0 ? s.minute : s.now.wMinute;
  e.second = 0;
  e.camera = s.camera >= 0 && s.camera < 32 ? s.camera : 0;
  return e;
}

GoToTarget TargetOf(float year, const GoToEntries& e) {
  GoToTarget t;
  t.time.wYear = static_cast<uint16_t>(static_cast<int>(year));
  t.time.wMonth = static_cast<uint16_t>(e.month + 1);
  t.time.wDay = static_cast<uint16_t>(e.day + 1);
  t.time.wHour = static_cast<uint16_t>(e.hour);
  t.time.wMinute = static_cast<uint16_t>(e.minute);
  t.time.wSecond = static_cast<uint16_t>(e.second);
  t.camera = e.camera;
  return t;
}

}  // namespace replay
