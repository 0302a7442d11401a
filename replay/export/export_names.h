#pragma once
// Where the clip export puts its files and how it finds its start minute.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/win/systime.h"

namespace replay::exporting {

// "Cam%02d[%02d_%02d_%02d-%02d_%02d_%02d].EXT" in the folder: the camera
// (0-based, named from 1), the first and the last frame's time of day. When
// that file exists already, "_1", "_2", ... goes before the extension: an
// earlier export is never replaced.
std::filesystem::path FreeExportName(const std::filesystem::path& folder, int camera,
                                     const win::SYSTEMTIME& first, const win::SYSTEMTIME& last,
                                     std::string_view extension);

// The recorded minute (non-zero entry of the hour's table) nearest to
// `minute`, at a distance below 59; the lower wins a tie; -1 when none.
int NearestRecordedMinute(const std::array<uint8_t, 60>& minutes, int minute);

}  // namespace replay::exporting
