#include "collector/device_table.h"

#include <algorithm>
#include <optional>

#include "collector/device_reply.h"
#include "common/config/capture_settings.h"
#include "common/config/device_type_files.h"
#include "platform/win/registry.h"

namespace collector {
namespace {

uint32_t RecordCount(const char* key) {
  const std::optional<win::RegKey> base = win::RegKey::Open(win::Hive::LocalMachine, key);
  return base ? base->GetDword("Count").value_or(0) : 0;
}

std::string PortDevice(int portNumber) {
  const std::optional<win::RegKey> key = win::RegKey::Open(
      win::Hive::LocalMachine,
      std::string(dvr::config::kCollectorComKey) + "\\" + std::to_string(portNumber));
  std::optional<std::string> device = key ? key->GetString("Device") : std::nullopt;
  return device && !device->empty() ? *device : "/dev/ttyS" + std::to_string(portNumber - 1);
}

}  // namespace

DeviceTable ReadDeviceTable(const std::filesystem::path& deviceFolder,
                            std::vector<std::string>& problems) {
  const dvr::config::CCaptureSettings settings;
  DeviceTable table;

  uint32_t cameras = RecordCount(dvr::config::kCollectorCamKey);
  if (cameras > kMaxCameras) {
    problems.push_back("CAM: " + std::to_string(cameras) + " camera records; only " +
                       std::to_string(kMaxCameras) + " are read");
    cameras = kMaxCameras;
  }
  std::vector<dvr::config::tagCAMSETTING> cams(cameras);
  settings.ReadCameras(cams);
  table.cameraCount = static_cast<int>(cameras);

  std::vector<dvr::config::tagCOMPORTSETTING> ports(RecordCount(dvr::config::kCollectorComKey));
  settings.ReadComPorts(ports);
  for (size_t r = 0; r < ports.size(); ++r) {
    const int portNumber = static_cast<int>(r + 1);
    const std::string name = "COM" + std::to_string(portNumber) + ": ";
    const int type = static_cast<int>(ports[r].deviceType);
    if (type < 1 || type > dvr::config::kMaxDeviceTypes) {
      problems.push_back(name + "no usable device type (" + std::to_string(type) + ")");
      continue;
    }
    const std::optional<SerialLine> line = ExpandSerialSettings(ports[r].serial);
    if (!line) {
      problems.push_back(name + "SetupCollector lies outside the setting tables");
      continue;
    }
    SerialDevice device{portNumber, type, *line, PortDevice(portNumber), 0,
                        ReadDeviceReply(deviceFolder, type)};
    for (size_t c = 0; c < cams.size(); ++c)
      if (cams[c].connectType == 1 && cams[c].connectIndex == r) device.cameraMask |= 1u << c;
    table.serial.push_back(std::move(device));
  }
  return table;
}

}  // namespace collector
