/*
 * Turns a volume notice into a gauge level, a label and a disk state, and a disk state into the
 * alert's next step. The functions keep nothing between calls, so the caller has to remember
 * whether the alert is shown and pass that in. NextDiskAlert takes DiskState's result whole, flag
 * bit included.
 */
#include "recorder/ui/disk_gauge.h"

#include <algorithm>
#include <cstdio>

namespace recorder {

int DiskGaugeLevel(const VolumeNotice& notice) {
  if (notice.volumes <= 0) return 0;
  // Index 1 of 4 volumes gives 10.0 / 4 * 2 = 5. The last volume comes to about 10 and is clamped
  // to 9; the first of 20 gives 0.5, cut to 0 and raised to 1.
  const int level = static_cast<int>(10.0 / notice.volumes * (notice.current + 1));
  return std::clamp(level, 1, 9);
}

std::string VolumeLabelText(const VolumeNotice& notice) {
  char text[48];
  std::snprintf(text, sizeof text, "%c: %d/%d", notice.drive ? notice.drive : '?',
                notice.volumeNo + 1, notice.volumeCount);
  return text;
}

int DiskState(const VolumeNotice& notice, const DiskWarningSettings& settings,
              bool dateWarningDue) {
  int state = 0;
  if (settings.use != 0) {
    if (settings.option != 0) {
      if (notice.volumeCount > 0) {
        if (settings.value != 0) {
          // The percentage is cut to a whole number: the eighth of 9 volumes counts as 88, so a
          // value of 89 does not warn yet.
          if (100 * (notice.volumeNo + 1) / notice.volumeCount >= settings.value) state = 8;
        } else if (notice.volumeNo + 1 >= notice.volumeCount) {
          state = 2;
        }
      }
    } else if (notice.volumes > 0) {
      if (settings.value != 0) {
        if (100 * (notice.current + 1) / notice.volumes >= settings.value) state = 4;
      } else if (notice.current >= notice.volumes - 1) {
        state = 1;
      }
    }
  }
  // The date warning replaces a volume state instead of being combined with it.
  if (dateWarningDue) state = kDiskStateDateWarning;
  if (state != 0 && settings.save != 0) state |= kDiskStateKeepSaving;
  return state;
}

DiskAlertStep NextDiskAlert(int state, bool alertShown) {
  DiskAlertStep step;
  if (state == 0) {
    if (alertShown) step.action = DiskAlertStep::kHide;
    return step;
  }
  if (alertShown) return step;
  // The flag is masked out so that the date warning is recognised with or without it.
  const bool dateWarning = (state & ~kDiskStateKeepSaving) == kDiskStateDateWarning;
  step.action = DiskAlertStep::kShow;
  step.skinText = dateWarning ? 34 : 30;
  step.kind = dateWarning ? 1 : 0;
  step.haltSaving = (state & kDiskStateKeepSaving) == 0;
  return step;
}

}  // namespace recorder
