#pragma once
// The file of one external device type, DV/devtype%d.ini beside the
// programs. The recorder, the network server and the text database read
// their sections of it.

#include <filesystem>
#include <string>

namespace recordkit {

inline std::filesystem::path DeviceTypeFolder(const std::filesystem::path& programFolder) {
  return programFolder / "DV";
}

inline std::filesystem::path DeviceTypeFileIn(const std::filesystem::path& deviceFolder, int type) {
  return deviceFolder / ("devtype" + std::to_string(type) + ".ini");
}

inline std::filesystem::path DeviceTypeFile(const std::filesystem::path& programFolder, int type) {
  return DeviceTypeFileIn(DeviceTypeFolder(programFolder), type);
}

}  // namespace recordkit
