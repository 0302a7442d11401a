/*
 * Turns the cameras' holiday entries for today into a table of recording modes that other threads
 * can read at any time. Update runs each camera's entries through ReadEntry, first against today's
 * full date and then against the any-year form, and publishes the winner value by value. Mode and
 * IsHoliday only load those values, so they never wait for a rebuild.
 */
#include "recorder/holiday_table.h"

#include <cstdio>
#include <string>

namespace recorder {

namespace {

constexpr size_t kMaxDateLength = 10;
constexpr size_t kMaxValuesLength = 48;
constexpr size_t kMaxEntryLength = 256;

}  // namespace

CHolidayTable::CHolidayTable() {
  for (auto& mode : modes_) mode.store(-1, std::memory_order_relaxed);
  for (auto& flag : holiday_) flag.store(false, std::memory_order_relaxed);
}

bool CHolidayTable::ReadEntry(std::string_view entry, std::string_view date, Values& values) {
  const size_t colon = entry.find(':');
  if (colon == entry.npos) return false;
  const std::string_view entryDate = entry.substr(0, colon);
  std::string_view hours = entry.substr(colon + 1);
  // A second colon ends the list: "2024-05-01:1,1:x" gives the hours "1,1".
  hours = hours.substr(0, hours.find(':'));
  // The date is compared as text, so "2024-5-1" never matches "2024-05-01".
  if (entryDate.empty() || hours.empty() || entryDate.size() > kMaxDateLength ||
      hours.size() > kMaxValuesLength || entryDate != date) {
    return false;
  }
  // Hours the scan leaves alone stay -1, which hands them back to the weekly schedule.
  values.fill(-1);
  dvr::config::ScanIntList(hours, values);
  return true;
}

bool CHolidayTable::Update(const win::SYSTEMTIME& today, const dvr::config::ConfigFile& file) {
  if (today.wDay == builtForDay_) return false;
  builtForDay_ = today.wDay;
  char exact[24], anyYear[24];
  std::snprintf(exact, sizeof exact, "%04d-%02d-%02d", today.wYear, today.wMonth, today.wDay);
  std::snprintf(anyYear, sizeof anyYear, "0000-%02d-%02d", today.wMonth, today.wDay);

  for (int camera = 0; camera < kCameras; ++camera) {
    const std::string section = dvr::config::Indexed("Camera", camera + 1);
    const int count = file.Int(section, "Holiday_Count", 0);
    Values modes;
    modes.fill(-1);
    bool holiday = false;
    for (int i = 1; i <= count; ++i) {
      std::string entry = file.String(section, dvr::config::Indexed("Holiday_Data_", i));
      if (entry.size() > kMaxEntryLength) entry.resize(kMaxEntryLength);
      Values values;
      if (ReadEntry(entry, exact, values)) {
        modes = values;
        // From here on any-year entries are skipped, while a later exact date still overwrites.
        holiday = true;
      } else if (!holiday && ReadEntry(entry, anyYear, values)) {
        modes = values;
        holiday = true;
      }
    }
    // Written even without a holiday, so that the modes of an earlier day give way to -1.
    for (int hour = 0; hour < kHours; ++hour)
      modes_[hour * kCameras + camera].store(modes[hour], std::memory_order_relaxed);
    holiday_[camera].store(holiday, std::memory_order_relaxed);
  }
  return true;
}

int CHolidayTable::Mode(int camera, int hour) const {
  if (camera < 0 || camera >= kCameras || hour < 0 || hour >= kHours) return -1;
  return modes_[hour * kCameras + camera].load(std::memory_order_relaxed);
}

bool CHolidayTable::IsHoliday(int camera) const {
  return camera >= 0 && camera < kCameras && holiday_[camera].load(std::memory_order_relaxed);
}

}  // namespace recorder
