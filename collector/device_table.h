#pragma once
// The serial capture devices as SOFTWARE\COLLECTOR configures them: COM
// has Count and keys 1..Count (DeviceType, SetupCollector, and Device, the
// terminal COMn stands for, /dev/ttyS<n-1> when missing); CAM has Count
// and keys 1..Count, whose ConnectType 1 and ConnectIndex n-1 put camera
// c on COMn's texts.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "collector/serial_line.h"

namespace collector {

inline constexpr int kMaxCameras = 32;

struct SerialDevice {
  int portNumber = 0;  // COMn's n
  int deviceType = 0;
  SerialLine line;
  std::string device;        // the terminal
  uint32_t cameraMask = 0;   // bit c: camera c (0-based)
  std::vector<uint8_t> reply;  // the answer to each block, from the device-type file
  bool useXml = false;         // a decoded device's lines as XML records
};

struct DeviceTable {
  std::vector<SerialDevice> serial;
  int cameraCount = 0;  // the camera records read
};

// Records that cannot be used (no device type, settings outside their
// tables, camera records beyond kMaxCameras) are left out, each with a
// line in `problems`.
DeviceTable ReadDeviceTable(const std::filesystem::path& deviceFolder,
                            std::vector<std::string>& problems);

}  // namespace collector
