#pragma once
// The decisions of the core timers, apart from the timers themselves.

#include <cstdint>
#include <functional>
#include <span>

#include "common/config/system_config.h"
#include "platform/win/systime.h"

namespace recorder {

// The automatic shutdown falls due when an entry names the day of the week
// (1 Sunday .. 7 Saturday), the hour and the minute of `now`.
bool AutoShutdownDue(std::span<const dvr::config::tagSHUTDOWN_TIME> entries,
                     const win::SYSTEMTIME& now);

// The log-off falls due when more than `minutes` have passed since the
// activity tick (0: no activity stored); never when minutes is below 1.
bool LogoffDue(int minutes, uint32_t activityTick, uint32_t now);

// The next camera of the spot-output sequence from `position` (the last
// camera + 1), wrapping, among cameras that show; -1 when none shows.
int NextSpotCamera(int position, int channels, const std::function<bool(int)>& shows);

}  // namespace recorder
