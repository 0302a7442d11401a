#pragma once
// Where the clip export puts its files. (The start search's nearest recorded
// minute is the playback engine's CPlaybackEngine::FindNearestMinute.)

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

// A frame's time as the export shows it: "%d-%d-%d %d:%d:%d  %d" (year,
// month, day, hour, minute, second, milliseconds).
std::string ExportFrameTime(const win::SYSTEMTIME& t);

}  // namespace replay::exporting
