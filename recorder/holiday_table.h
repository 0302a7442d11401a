#pragma once
// CHolidayTable: today's holiday recording modes, per hour and camera, from
// the cameras' Holiday_Data_%d entries of halvane.dat ("YYYY-MM-DD:values"
// for one date, "0000-MM-DD:values" for that day in every year, the values
// 24 comma-separated recording modes for hours 0..23). A camera's exact-date
// entry wins over its any-year entry whatever their order; of several
// exact-date entries the last counts, of several any-year entries the first.
//
// Update runs on the user-interface thread; Mode is read by the capture
// threads without a lock (every value is atomic on its own).

#include <array>
#include <atomic>
#include <cstdint>
#include <string_view>

#include "common/config/config_file.h"
#include "platform/win/systime.h"

namespace recorder {

class CHolidayTable {
 public:
  static constexpr int kHours = 24;
  static constexpr int kCameras = 32;

  CHolidayTable();

  // Rebuilds the table when `today` is another day of the month than the
  // one it was built for; true when it did.
  bool Update(const win::SYSTEMTIME& today, const dvr::config::ConfigFile& file);
  // The next Update builds the table again (after each initialisation).
  void Invalidate() { builtForDay_ = 0; }

  // The camera's holiday mode for the hour, or -1 (the weekly schedule
  // holds); -1 outside the table.
  int Mode(int camera, int hour) const;
  bool IsHoliday(int camera) const;

 private:
  using Values = std::array<int32_t, kHours>;
  // The entry's hour values when its date is `date` ("date:values").
  static bool ReadEntry(std::string_view entry, std::string_view date, Values& values);

  std::array<std::atomic<int32_t>, kHours * kCameras> modes_;
  std::array<std::atomic<bool>, kCameras> holiday_;
  int builtForDay_ = -1;
};

}  // namespace recorder
