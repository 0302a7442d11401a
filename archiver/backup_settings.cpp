/*
 * Reads the backup schedule and general values from a profile file and writes progress back key by
 * key. Load builds the entries through LoadEntry, which joins each key name with the entry number
 * and turns comma lists into flag arrays. The save methods change the file, not the loaded
 * entries, so a new position shows in schedule() only after Clear and another Load. The static
 * helpers convert between seconds, SYSTEMTIME and text.
 */
#include "archiver/backup_settings.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/win/paths.h"
#include "platform/win/profile.h"

namespace archiver {
namespace {

constexpr char kSchedule[] = "BACKUP";
constexpr char kPositions[] = "Backup";
constexpr char kGeneral[] = "General_Setup";
constexpr int kDefaultFolderSizeMB = 640;
constexpr int kDefaultFreeSpaceKB = 131072;

std::string Key(const char* name, int n) { return name + std::to_string(n); }

// Sets the flag of each listed number in 0..limit-1 and drops the others, so flags needs room for
// limit items. With limit 8, "1,3,9" sets flags 1 and 3.
void SetFlags(const std::string& text, int limit, int* flags) {
  for (int value : ParseNumberList(text))
    if (value >= 0 && value < limit) flags[value] = 1;
}

}  // namespace

std::vector<int> ParseNumberList(const std::string& text) {
  std::vector<int> out;
  if (text.empty()) return out;
  // The added comma ends the last item like the others: "1,3" becomes "1,3," and yields 1 and 3.
  // Without it the 3 would be lost.
  const std::string list = text + ",";
  size_t from = 0;
  for (size_t comma = list.find(','); comma != std::string::npos; comma = list.find(',', from)) {
    out.push_back(std::atoi(list.substr(from, comma - from).c_str()));
    from = comma + 1;
  }
  return out;
}

CBackupSettings::CBackupSettings() : CBackupSettings(win::WindowsDirectory() / "halvane.dat") {}

CBackupSettings::CBackupSettings(std::filesystem::path file) : file_(std::move(file)) {}

int64_t CBackupSettings::ReadInt64(const char* section, const std::string& key) const {
  const std::string text = win::GetPrivateProfileString(section, key, "", file_);
  // Text without a leading number reads as 0, the value that stands for no resume position.
  return std::strtoll(text.c_str(), nullptr, 10);
}

void CBackupSettings::WriteInt64(const char* section, const std::string& key, int64_t value) const {
  win::WritePrivateProfileString(section, key, std::to_string(value), file_);
}

tagBACKUP_SCHEDULE CBackupSettings::LoadEntry(int n, const SYSTEMTIME& today) const {
  tagBACKUP_SCHEDULE e;
  e.number = n;
  SetFlags(win::GetPrivateProfileString(kSchedule, Key("WEEK", n), "", file_), 8,
           e.weekdays.data());
  SetFlags(win::GetPrivateProfileString(kSchedule, Key("CAMERA", n), "", file_), kBackupCameras,
           e.cameras.data());
  e.endYear = today.wYear;
  e.endMonth = today.wMonth;
  e.endDay = today.wDay;
  const std::string time = win::GetPrivateProfileString(kSchedule, Key("TIME", n), "", file_);
  int hour = 0, minute = 0;
  // Both numbers must be there: "2,30" sets a start, while "2" alone leaves hasStart false and the
  // time at 0.
  if (std::sscanf(time.c_str(), "%d,%d", &hour, &minute) == 2) {
    e.hasStart = true;
    e.hour = hour;
    e.minute = minute;
  }
  e.root = win::GetPrivateProfileString(kSchedule, Key("PATH", n), "", file_);
  e.method = win::GetPrivateProfileInt(kSchedule, Key("BACKUP_METHOD", n), 0, file_);
  e.folderSizeMB =
      win::GetPrivateProfileInt(kSchedule, Key("BACKUP_FOLDER_SIZE", n), kDefaultFolderSizeMB, file_);
  e.active = 1;
  e.resume = ReadInt64(kPositions, Key("BACKUP_LASTPOS", n));
  return e;
}

bool CBackupSettings::Load() {
  const SYSTEMTIME today = win::GetLocalTime();
  const int count = win::GetPrivateProfileInt(kSchedule, "LEN", 0, file_);
  // Numbering starts at 1, so after a Clear entry n sits at index n - 1. A LEN of 0 or less adds
  // none.
  for (int n = 1; n <= count; ++n) schedule_.push_back(LoadEntry(n, today));
  totalResume = ReadInt64(kPositions, "BACKUP_LASTPOS_TOTAL");
  autoStart = win::GetPrivateProfileInt(kGeneral, "STARTUP", 0, file_);
  overwrite = win::GetPrivateProfileInt(kGeneral, "OVERWRITE", 0, file_);
  freeSpaceKB = win::GetPrivateProfileInt(kGeneral, "DISK_FREE_SPACE", kDefaultFreeSpaceKB, file_);
  return true;
}

// STARTUP is rewritten from autoStart in memory, so Load has to run first, or the initial 0
// replaces the stored value.
void CBackupSettings::SavePosition(int entry, int64_t position) {
  WriteInt64(kPositions, Key("BACKUP_LASTPOS", entry), position);
  win::WritePrivateProfileInt(kGeneral, "STARTUP", autoStart, file_);
  WriteInt64(kPositions, Key("LAST_SUCCEED_TIME", entry), int64_t(std::time(nullptr)));
}

// Writes the totalResume member, which the caller sets beforehand.
void CBackupSettings::SaveTotal(int entry) {
  WriteInt64(kPositions, "BACKUP_LASTPOS_TOTAL", totalResume);
  WriteInt64(kPositions, Key("LAST_SUCCEED_TIME", entry), int64_t(std::time(nullptr)));
}

void CBackupSettings::SaveAutoStart(int value) {
  autoStart = value;
  win::WritePrivateProfileInt(kGeneral, "STARTUP", value, file_);
}

std::string CBackupSettings::LastBackupPath() const {
  return win::GetPrivateProfileString(kGeneral, "LAST_BACKUP_PATH", "C:\\", file_);
}

void CBackupSettings::SaveLastBackupPath(const std::string& path) {
  win::WritePrivateProfileString(kGeneral, "LAST_BACKUP_PATH", path, file_);
}

int CBackupSettings::AfterBackupShowUp() const {
  return win::GetPrivateProfileInt(kGeneral, "AfterBackup_ShowUp", 0, file_);
}

SYSTEMTIME CBackupSettings::TimeToSystemTime(int64_t seconds) {
  if (seconds <= 0) return SYSTEMTIME{};
  SYSTEMTIME t = win::SystemTimeFromTimeT(std::time_t(seconds));
  t.wDayOfWeek = 0;
  t.wMilliseconds = 0;
  return t;
}

int64_t CBackupSettings::SystemTimeToTime(const SYSTEMTIME& time) {
  const auto t = win::TimeTFromSystemTime(time);
  return t ? int64_t(*t) : 0;
}

// Zero-padded fields from year down to second make four-digit-year stamps sort as text in time
// order: 2024-03-05 07:08:09 gives 20240305_070809.
std::string CBackupSettings::FormatStamp(const SYSTEMTIME& t) {
  char text[48];
  std::snprintf(text, sizeof text, "%04d%02d%02d_%02d%02d%02d", t.wYear, t.wMonth, t.wDay, t.wHour,
                t.wMinute, t.wSecond);
  return text;
}

std::string CBackupSettings::FormatTime(const SYSTEMTIME& t) {
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay,
                t.wHour, t.wMinute, t.wSecond);
  return text;
}

// Compares calendar fields, not elapsed time: 10:15:59 and 10:16:00 differ, 10:15:00 and 10:15:59
// do not.
bool CBackupSettings::IsOtherMinute(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  return a.wYear != b.wYear || a.wMonth != b.wMonth || a.wDay != b.wDay || a.wHour != b.wHour ||
         a.wMinute != b.wMinute;
}

}  // namespace archiver
