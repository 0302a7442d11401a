#pragma once
// The go-to-time dialog's fields apart from its window: the entries it
// preselects and the time and camera its entries stand for.

#include <array>

#include "platform/win/systime.h"

namespace replay {

// What the dialog starts from: the main window's selected date (0 or less:
// none), its hour (-1: none), the minute last given to the timeline (-1:
// none), its current camera (-1: none), and the local time.
struct GoToStart {
  int year = 0, month = 0, day = 0;
  int hour = -1, minute = -1, camera = -1;
  win::SYSTEMTIME now{};
};

// The year's value and the list entries (from 0) of month, day, hour,
// minute, second and camera.
struct GoToEntries {
  int year = 0;
  int month = 0, day = 0, hour = 0, minute = 0, second = 0, camera = 0;
};

GoToEntries Preselect(const GoToStart& start);

struct GoToTarget {
  win::SYSTEMTIME time{};
  int camera = 0;
};
// The year's value is truncated; months and days count from 1, the rest
// from 0.
GoToTarget TargetOf(float year, const GoToEntries& entries);

}  // namespace replay
