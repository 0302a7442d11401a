#pragma once
// CCaptureSettings: the point-of-sale and access-control capture settings
// that the device setup program keeps under HKEY_LOCAL_MACHINE
// SOFTWARE\COLLECTOR: one key per serial capture port (COM\n) and one per
// camera (CAM\n), n counted from 1. The records belong to the caller.

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/win/logfont.h"

namespace dvr::config {

inline constexpr const char* kCollectorComKey = "SOFTWARE\\COLLECTOR\\COM";
inline constexpr const char* kCollectorCamKey = "SOFTWARE\\COLLECTOR\\CAM";
inline constexpr const char* kCollectorLanKey = "SOFTWARE\\COLLECTOR\\LAN";

#pragma pack(push, 1)
// The Windows font description carried with overlay texts.
using tagLOGFONT = win::LOGFONTA;
#pragma pack(pop)

struct tagCOMPORTSETTING {
  uint8_t serial[5];        // SetupCollector, unpacked
  uint32_t deviceType;      // DeviceType
  uint32_t startPollingId;  // StartPollingID
  uint32_t endPollingId;    // EndPollingID
};

struct tagCAMSETTING {
  uint32_t useOverlay;      // UseOverlay
  tagLOGFONT font;          // lfHeight .. lfFaceName
  uint32_t color;           // Color
  uint8_t yPos;             // YPos
  uint8_t xPos;             // XPos
  uint8_t lines;            // Lines
  uint32_t dwellTime;       // DwellTime
  uint8_t connectType;      // ConnectType: 1 serial port, other network
  uint8_t connectIndex;     // ConnectIndex
  uint32_t deviceId;        // DeviceID
  uint32_t subDeviceId;     // SubDeviceID
  uint32_t saveTime;        // SaveTime
};

// Splits the packed serial settings into five 4-bit indexes: bits 0-3,
// 4-7, 8-11, 12-15 and 16-19; higher bits are ignored.
void UnpackSerialSettings(uint32_t packed, uint8_t out[5]);

class CCaptureSettings {
 public:
  // Ports 1 .. records.size(). The indexes and the device type are cleared
  // first; a missing key or value leaves the rest as it was. Gives 0.
  int ReadComPorts(std::span<tagCOMPORTSETTING> records) const;
  // Cameras 1 .. records.size(). Font, colour, positions, line count, dwell
  // time and overlay mode are cleared first; a missing key or value leaves
  // the rest as it was. Gives 0.
  int ReadCameras(std::span<tagCAMSETTING> records) const;
  // The device type of a camera (0-based): its CAM key's ConnectType 1
  // names a serial port (COM), 2 or more a network device (LAN), each by
  // ConnectIndex (0-based); that port's or device's DeviceType. -1 for a
  // camera without a device, or any key or value missing.
  int CameraDeviceType(int camera) const;
};

}  // namespace dvr::config
