/*
 * Builds the table of capture devices from the registry, the device map and the device-type files.
 * ReadDeviceTable loads the replies by type first, then the camera records, then checks each COM
 * and LAN record; one that passes becomes a device with its settings, reply and camera mask, while
 * a rejected one leaves a line in `problems`. Camera links use record numbers, which differ from
 * places in the table as soon as a record is skipped, so the masks are matched on the record.
 */
#include "collector/device_table.h"

#include <algorithm>
#include <optional>

#include "collector/device_reply.h"
#include "collector/gear_kit.h"
#include "common/config/capture_settings.h"
#include "common/config/device_type_files.h"
#include "platform/win/profile.h"
#include "platform/win/registry.h"

namespace collector {
namespace {

// Compared with >=, so 99 characters is the longest Address accepted.
constexpr size_t kMaxAddressBytes = 100;

std::optional<win::RegKey> Record(const char* section, int number) {
  return win::RegKey::Open(win::Hive::LocalMachine,
                           std::string(section) + "\\" + std::to_string(number));
}

// A missing key or value counts as 0 records, so an unconfigured section is simply empty.
uint32_t RecordCount(const char* key) {
  const std::optional<win::RegKey> base = win::RegKey::Open(win::Hive::LocalMachine, key);
  return base ? base->GetDword("Count").value_or(0) : 0;
}

// COM1 without a Device, or with an empty one, becomes /dev/ttyS0.
std::string PortDevice(int portNumber) {
  const std::optional<win::RegKey> key = Record(dvr::config::kCollectorComKey, portNumber);
  std::optional<std::string> device = key ? key->GetString("Device") : std::nullopt;
  return device && !device->empty() ? *device : "/dev/ttyS" + std::to_string(portNumber - 1);
}

// Only the low byte selects the link: 0x0102 gives 2, Tcp. A low byte above 2 yields None, and
// ReadNetworkDevices still keeps such a record.
NetworkLink LinkOf(uint32_t protocolType) {
  switch (protocolType & 0xFF) {
    case 0: return NetworkLink::Control;
    case 1: return NetworkLink::Udp;
    case 2: return NetworkLink::Tcp;
    default: return NetworkLink::None;
  }
}

std::vector<uint8_t> ReplyOf(const std::map<int, std::vector<uint8_t>>& replies, int type) {
  const auto reply = replies.find(type);
  return reply != replies.end() ? reply->second : std::vector<uint8_t>{};
}

// The mapped, usable network records.
void ReadNetworkDevices(CGearKitExt& kit, const std::string& directory,
                        const std::map<int, std::vector<uint8_t>>& replies, DeviceTable& table,
                        std::vector<std::string>& problems) {
  const uint32_t count = RecordCount(dvr::config::kCollectorLanKey);
  for (uint32_t r = 0; r < count; ++r) {
    const std::string name = "LAN" + std::to_string(r + 1) + ": ";
    const std::optional<win::RegKey> key = Record(dvr::config::kCollectorLanKey, int(r + 1));
    NetworkDevice device;
    // Stored because skipped records shift places: with LAN1 rejected, LAN2 stands at place 0 of
    // table.network but keeps index 1, the number a camera's ConnectIndex uses.
    device.recordIndex = static_cast<int>(r);
    // A missing key reads as type 0 and fails the range check below, so the later uses of `key`
    // need no test of their own.
    device.deviceType = key ? static_cast<int>(key->GetDword("DeviceType").value_or(0)) : 0;
    if (device.deviceType < 1 || device.deviceType > dvr::config::kMaxDeviceTypes) {
      problems.push_back(name + "no usable device type (" + std::to_string(device.deviceType) + ")");
      continue;
    }
    if (MapPosition(kit, directory, device.deviceType) == 0) {
      problems.push_back(name + "device type " + std::to_string(device.deviceType) +
                         " is not in the device map");
      continue;
    }
    device.link = LinkOf(key->GetDword("ProtocolType").value_or(0));
    device.port = static_cast<int>(key->GetDword("Port").value_or(0));
    device.startPollingId = static_cast<int>(key->GetDword("StartPollingID").value_or(0));
    device.endPollingId = static_cast<int>(key->GetDword("EndPollingID").value_or(0));
    device.address = key->GetString("Address").value_or("");
    if (device.address.size() >= kMaxAddressBytes) {
      problems.push_back(name + "the Address is longer than the record holds");
      continue;
    }
    device.useXml = kit.GetUseXML(device.deviceType) != 0;
    device.reply = ReplyOf(replies, device.deviceType);
    table.network.push_back(std::move(device));
  }
}

}  // namespace

std::map<int, std::vector<uint8_t>> ReadReplyTable(const std::filesystem::path& deviceFolder,
                                                   std::vector<std::string>& problems) {
  const std::filesystem::path map = dvr::config::DeviceMapFile(deviceFolder.parent_path());
  // A missing LEN gives 0, and a zero or negative length skips the loop, leaving the table empty.
  int length = win::GetPrivateProfileInt("TYPES", "LEN", 0, map);
  if (length > kMaxReplyTypes) {
    problems.push_back("devmap.ini: " + std::to_string(length) + " types; only " +
                       std::to_string(kMaxReplyTypes) + " are read");
    length = kMaxReplyTypes;
  }
  std::map<int, std::vector<uint8_t>> replies;
  for (int i = 1; i <= length; ++i) {
    const int type = win::GetPrivateProfileInt("TYPES", "TYPE" + std::to_string(i), 0, map);
    if (type < 1 || replies.count(type) != 0) continue;  // the first entry of a type holds
    std::vector<uint8_t> reply = ReadDeviceReply(deviceFolder, type);
    // Types without a reply are not stored; ReplyOf returns an empty vector for them, as it does
    // for unlisted types.
    if (!reply.empty()) replies.emplace(type, std::move(reply));
  }
  return replies;
}

DeviceTable ReadDeviceTable(const std::filesystem::path& deviceFolder,
                            std::vector<std::string>& problems) {
  const dvr::config::CCaptureSettings settings;
  const std::string directory = deviceFolder.parent_path().string();
  CGearKitExt kit;
  const std::map<int, std::vector<uint8_t>> replies = ReadReplyTable(deviceFolder, problems);
  DeviceTable table;

  uint32_t cameras = RecordCount(dvr::config::kCollectorCamKey);
  // cameraMask has 32 bits, one per camera; a camera at index 32 would need a shift by the full
  // width, which is undefined in C++.
  if (cameras > kMaxCameras) {
    problems.push_back("CAM: " + std::to_string(cameras) + " camera records; only " +
                       std::to_string(kMaxCameras) + " are read");
    cameras = kMaxCameras;
  }
  std::vector<dvr::config::tagCAMSETTING> cams(cameras);
  settings.ReadCameras(cams);
  table.cameraCount = static_cast<int>(cameras);
  for (const dvr::config::tagCAMSETTING& cam : cams)
    table.cameras.push_back({static_cast<int>(cam.deviceId), static_cast<int>(cam.subDeviceId)});

  // Sized from Count before reading, so element r stands for key r + 1.
  std::vector<dvr::config::tagCOMPORTSETTING> ports(RecordCount(dvr::config::kCollectorComKey));
  settings.ReadComPorts(ports);
  table.serialRecordCount = static_cast<int>(ports.size());
  for (size_t r = 0; r < ports.size(); ++r) {
    const int portNumber = static_cast<int>(r + 1);
    const std::string name = "COM" + std::to_string(portNumber) + ": ";
    const int type = static_cast<int>(ports[r].deviceType);
    if (type < 1 || type > dvr::config::kMaxDeviceTypes) {
      problems.push_back(name + "no usable device type (" + std::to_string(type) + ")");
      continue;
    }
    // Position 0 means the type is missing from the map.
    if (MapPosition(kit, directory, type) == 0) {
      problems.push_back(name + "device type " + std::to_string(type) + " is not in the device map");
      continue;
    }
    const std::optional<SerialLine> line = ExpandSerialSettings(ports[r].serial);
    if (!line) {
      problems.push_back(name + "SetupCollector lies outside the setting tables");
      continue;
    }
    // The values are positional and must follow the field order of SerialDevice. The mask starts
    // at 0 and is filled just below.
    SerialDevice device{portNumber, type, *line, PortDevice(portNumber), 0, ReplyOf(replies, type),
                        kit.GetUseXML(type) != 0, static_cast<int>(ports[r].startPollingId),
                        static_cast<int>(ports[r].endPollingId)};
    // For COM1 (r = 0), the third camera (c = 2) with ConnectType 1 and ConnectIndex 0 sets bit 2,
    // mask 0x4. Several cameras may share a device; one that points to a rejected record appears
    // in no mask.
    for (size_t c = 0; c < cams.size(); ++c)
      if (cams[c].connectType == 1 && cams[c].connectIndex == r) device.cameraMask |= 1u << c;
    table.serial.push_back(std::move(device));
  }

  ReadNetworkDevices(kit, directory, replies, table, problems);
  // Done as a separate pass because ReadNetworkDevices does not receive the cameras.
  for (NetworkDevice& device : table.network)
    for (size_t c = 0; c < cams.size(); ++c)
      if (cams[c].connectType == 2 && cams[c].connectIndex == device.recordIndex)
        device.cameraMask |= 1u << c;
  return table;
}

}  // namespace collector
