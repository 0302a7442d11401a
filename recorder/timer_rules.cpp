/*
 * Answers three timer questions from the caller's values alone. No state is kept, so
 * AutoShutdownDue stays true for the whole matching minute.
 */
#include "recorder/timer_rules.h"

namespace recorder {

bool AutoShutdownDue(std::span<const dvr::config::tagSHUTDOWN_TIME> entries,
                     const win::SYSTEMTIME& now) {
  for (const dvr::config::tagSHUTDOWN_TIME& entry : entries) {
    // wDayOfWeek counts from 0 for Sunday.
    if (entry.day == now.wDayOfWeek + 1 && entry.hour == now.wHour &&
        entry.minute == now.wMinute) {
      return true;
    }
  }
  return false;
}

bool LogoffDue(int minutes, uint32_t activityTick, uint32_t now) {
  if (minutes < 1 || activityTick == 0) return false;
  // Five minutes is 300000 ms, and exactly that much is not yet due.
  return win::TickDiff(now, activityTick) > 60000u * static_cast<uint32_t>(minutes);
}

int NextSpotCamera(int position, int channels, const std::function<bool(int)>& shows) {
  // With 4 channels, position 4 starts at camera 0.
  for (int tried = 0; tried < channels; ++tried) {
    const int camera = (position + tried) % channels;
    if (shows(camera)) return camera;
  }
  return -1;
}

}  // namespace recorder
