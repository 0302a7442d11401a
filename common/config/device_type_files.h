#pragma once
// Where the external device types are configured, beside the programs:
// devmap.ini lists the types ([TYPES] LEN, TYPE1..TYPEn), and one file a
// type, DV/devtype%d.ini, holds what the programs read of that type (the
// recorder its [EVENT] LEN and EVENT_DATA_%d sections).

#include <filesystem>
#include <string>

#include "platform/recordkit/device_type_file.h"

namespace dvr::config {

inline constexpr int kMaxDeviceTypes = 256;
inline constexpr int kMaxDeviceEvents = 999;

inline std::filesystem::path DeviceMapFile(const std::filesystem::path& programFolder) {
  return programFolder / "devmap.ini";
}

using recordkit::DeviceTypeFile;

}  // namespace dvr::config
