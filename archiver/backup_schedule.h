#pragma once
// One entry of the backup schedule ([BACKUP] of halvane.dat, written by the
// settings program) with the resume position the backup program keeps for it.

#include <array>
#include <cstdint>
#include <string>

namespace archiver {

inline constexpr int kBackupCameras = 32;
inline constexpr int kWeekdayFlags = 10;  // 0 Sunday .. 6 Saturday; 7 can be set, never matches

// BACKUP_METHOD: 1 copies frames into a backup database, anything else whole
// volume files.
inline constexpr int kMethodDatabase = 1;

struct tagBACKUP_SCHEDULE {
  int number = 0;                              // 1-based, the %d of the entry's keys
  std::array<int, kBackupCameras> cameras{};   // 1 = back up camera n (0-based)
  int endYear = 0, endMonth = 0, endDay = 0;   // the date the schedule was loaded
  bool hasStart = false;                       // TIME%d gave an hour and a minute
  int hour = 0, minute = 0;                    // start; with the date also the copy's end
  std::array<int, kWeekdayFlags> weekdays{};
  std::string root;                            // PATH%d: where the job makes its folders
  int active = 0;
  int64_t resume = 0;                          // seconds since 1970, local clock; 0 none
  int method = 0;
  int folderSizeMB = 0;                        // 0: no limit
};

}  // namespace archiver
