#pragma once
// CBackupSettings: the schedule, the resume positions and the general values
// of the backup program, in halvane.dat of the Windows directory. The
// schedule is the settings program's; this program writes back only the
// resume positions, the times of its last successful jobs and Auto Start.
//
// Resume positions are seconds since 1970 as the local clock counts them,
// read and written as 64-bit decimal numbers.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "archiver/backup_schedule.h"
#include "platform/win/systime.h"

namespace archiver {

using win::SYSTEMTIME;

class CBackupSettings {
 public:
  // halvane.dat of the Windows directory, or the given file.
  CBackupSettings();
  explicit CBackupSettings(std::filesystem::path file);

  // Appends the entries 1..LEN of the schedule and reads the general values
  // (callers that reload Clear first). The entries' end date is today.
  bool Load();
  void Clear() { schedule_.clear(); }

  // The entry's BACKUP_LASTPOS, STARTUP and LAST_SUCCEED_TIME (now).
  void SavePosition(int entry, int64_t position);
  // BACKUP_LASTPOS_TOTAL and the entry's LAST_SUCCEED_TIME (now).
  void SaveTotal(int entry);
  void SaveAutoStart(int autoStart);

  // The default target folder of manual jobs ("C:\" when unset).
  std::string LastBackupPath() const;
  void SaveLastBackupPath(const std::string& path);
  int AfterBackupShowUp() const;

  const std::vector<tagBACKUP_SCHEDULE>& schedule() const { return schedule_; }
  const std::filesystem::path& file() const { return file_; }

  int autoStart = 0;
  int64_t totalResume = 0;
  int64_t lastScheduledStart = 0;
  int overwrite = 0;
  int freeSpaceKB = 0;
  tagBACKUP_SCHEDULE currentJob;

  // Local date and time of seconds since 1970 (weekday and milliseconds 0);
  // all fields 0 for 0 or less.
  static SYSTEMTIME TimeToSystemTime(int64_t seconds);
  // The seconds of a local time; 0 for a time that is none.
  static int64_t SystemTimeToTime(const SYSTEMTIME& time);
  // "%04d%02d%02d_%02d%02d%02d": the stamp in backup folder names.
  static std::string FormatStamp(const SYSTEMTIME& time);
  // "YYYY-MM-DD HH:MM:SS": a time in rows and listings.
  static std::string FormatTime(const SYSTEMTIME& time);
  // True when the two differ in year, month, day, hour or minute.
  static bool IsOtherMinute(const SYSTEMTIME& a, const SYSTEMTIME& b);

 private:
  tagBACKUP_SCHEDULE LoadEntry(int n, const SYSTEMTIME& today) const;
  int64_t ReadInt64(const char* section, const std::string& key) const;
  void WriteInt64(const char* section, const std::string& key, int64_t value) const;

  std::filesystem::path file_;
  std::vector<tagBACKUP_SCHEDULE> schedule_;
};

// The numbers of a comma-separated list ("1,3,5"); each item read as its
// leading decimal number, an empty or non-numeric item as 0.
std::vector<int> ParseNumberList(const std::string& text);

}  // namespace archiver
