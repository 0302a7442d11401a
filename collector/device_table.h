#pragma once
// The capture devices as SOFTWARE\COLLECTOR configures them. COM has Count
// and keys 1..Count (DeviceType, SetupCollector, StartPollingID,
// EndPollingID, and Device, the terminal COMn stands for, /dev/ttyS<n-1>
// when missing); LAN has Count and keys 1..Count (ProtocolType 0 reader
// control, 1 UDP, 2 TCP; Port, DeviceType, the polling range, Address);
// CAM has Count and keys 1..Count, whose ConnectType (1 COM, 2 LAN) and
// ConnectIndex (0-based record) put camera c on that device's texts, and
// whose DeviceID and SubDeviceID name the reader and door of its card
// events.
//
// Only device types of the device map (CGearKitExt) are served. The reply
// a type expects comes from devmap.ini ([TYPES] LEN, TYPE1..TYPEn, at most
// 51 types) and each listed type's file DV/devtype%d.ini.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "collector/serial_line.h"

namespace collector {

inline constexpr int kMaxCameras = 32;
inline constexpr int kMaxReplyTypes = 51;

// How a network record is reached (its ProtocolType).
enum class NetworkLink { Control = 0, Udp = 1, Tcp = 2, None = 255 };

struct SerialDevice {
  int portNumber = 0;  // COMn's n
  int deviceType = 0;
  SerialLine line;
  std::string device;          // the terminal
  uint32_t cameraMask = 0;     // bit c: camera c (0-based)
  std::vector<uint8_t> reply;  // the answer to each block
  bool useXml = false;         // a decoded device's lines as XML records
  int startPollingId = 0, endPollingId = 0;
};

struct NetworkDevice {
  int recordIndex = 0;  // LAN record, 0-based
  int deviceType = 0;
  NetworkLink link = NetworkLink::None;
  int port = 0;
  std::string address;  // the only peer taken when set
  uint32_t cameraMask = 0;
  std::vector<uint8_t> reply;
  bool useXml = false;
  int startPollingId = 0, endPollingId = 0;
};

struct CameraRecord {
  int deviceId = 0, subDeviceId = 0;  // the reader and door of a card event
};

// A device's table index is its place in `serial`, then in `network`
// (serial.size() + its place there).
struct DeviceTable {
  std::vector<SerialDevice> serial;
  std::vector<NetworkDevice> network;
  std::vector<CameraRecord> cameras;
  int cameraCount = 0;        // the camera records read
  int serialRecordCount = 0;  // COM's Count
};

// The replies of the types devmap.ini lists (beside the device folder), by
// device type; a type that answers nothing is not in it.
std::map<int, std::vector<uint8_t>> ReadReplyTable(const std::filesystem::path& deviceFolder,
                                                   std::vector<std::string>& problems);

// Records that cannot be used (no device type, a type outside the device
// map of the program folder beside `deviceFolder`, settings outside their
// tables, camera records beyond kMaxCameras) are left out, each with a line
// in `problems`.
DeviceTable ReadDeviceTable(const std::filesystem::path& deviceFolder,
                            std::vector<std::string>& problems);

}  // namespace collector
