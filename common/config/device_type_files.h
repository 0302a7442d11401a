#pragma once
// Where the external device types are configured, beside the programs:
// devmap.ini lists the types ([TYPES] LEN, TYPE1..TYPEn), and one file a
// type, DV/devtype%d.ini, holds what the programs read of that type (the
// recorder its [EVENT] LEN and EVENT_DATA_%d sections).

#include <filesystem>
#include <string>

namespace dvr::config {

inline constexpr int kMaxDeviceTypes = 256;
inline constexpr int kMaxDeviceEvents = 999;

inline std::filesystem::path DeviceMapFile(const std::filesystem::path& programFolder) {
  return programFolder / "devmap.ini";
}

inline std::filesystem::path DeviceTypeFile(const std::filesystem::path& programFolder, int type) {
  return programFolder / "DV" / ("devtype" + std::to_string(type) + ".ini");
}

}  // namespace dvr::config
