/*
 * Turns the capture settings in the registry into records owned by the caller. ReadComPorts and
 * ReadCameras walk their records in step with the numbered keys, clear part of each record and
 * then lay the stored values over it. CameraDeviceType instead follows a link, from a camera's key
 * to the key of its serial port or network device. All three open keys through one helper and read
 * numbers through another that ignores the stored type. No state is kept between calls, so a call
 * sees the registry as it stands at that moment.
 */
#include "common/config/capture_settings.h"

#include <cstring>
#include <optional>
#include <string>

#include "common/config/config_file.h"
#include "platform/win/registry.h"

namespace dvr::config {
namespace {

// Callers hold 0-based positions and must pass n already raised by one: record 2 of the ports is
// read from SOFTWARE\COLLECTOR\COM\3.
std::optional<win::RegKey> OpenNumbered(const char* base, size_t n) {
  return win::RegKey::Open(win::Hive::LocalMachine, std::string(base) + "\\" + std::to_string(n));
}

// A value read into a 32-bit field whatever its type: its first four bytes,
// little-endian (a shorter value fills the low bytes).
std::optional<uint32_t> ReadNumber(const win::RegKey& key, const char* name) {
  std::optional<win::RegValue> value = key.Query(name);
  if (!value) return std::nullopt;
  uint32_t number = 0;
  for (size_t i = 0; i < value->data.size() && i < 4; ++i)
    number |= static_cast<uint32_t>(value->data[i]) << (8 * i);
  return number;
}

// The cast keeps only the low bits that fit the field, so a stored 300 arrives in a one-byte field
// as 44.
template <typename Field>
void Read(const win::RegKey& key, const char* name, Field& field) {
  if (auto number = ReadNumber(key, name)) field = static_cast<Field>(*number);
}

}  // namespace

// For example, 0x54321 unpacks to {1, 2, 3, 4, 5}: the lowest digit comes first.
void UnpackSerialSettings(uint32_t packed, uint8_t out[5]) {
  for (int i = 0; i < 5; ++i) out[i] = static_cast<uint8_t>((packed >> (4 * i)) & 0xF);
}

int CCaptureSettings::ReadComPorts(std::span<tagCOMPORTSETTING> records) const {
  for (size_t n = 0; n < records.size(); ++n) {
    tagCOMPORTSETTING& r = records[n];
    std::memset(r.serial, 0, sizeof r.serial);
    r.deviceType = 0;
    std::optional<win::RegKey> key = OpenNumbered(kCollectorComKey, n + 1);
    // A gap in the numbering does not end the walk; later ports are still read.
    if (!key) continue;
    if (auto packed = ReadNumber(*key, "SetupCollector")) UnpackSerialSettings(*packed, r.serial);
    Read(*key, "DeviceType", r.deviceType);
    Read(*key, "StartPollingID", r.startPollingId);
    Read(*key, "EndPollingID", r.endPollingId);
  }
  return 0;
}

int CCaptureSettings::ReadCameras(std::span<tagCAMSETTING> records) const {
  for (size_t n = 0; n < records.size(); ++n) {
    tagCAMSETTING& r = records[n];
    r.font = {};
    r.color = 0;
    r.yPos = r.xPos = r.lines = 0;
    r.dwellTime = 0;
    r.useOverlay = 0;
    std::optional<win::RegKey> key = OpenNumbered(kCollectorCamKey, n + 1);
    if (!key) continue;
    tagLOGFONT& f = r.font;
    Read(*key, "lfHeight", f.lfHeight);
    Read(*key, "lfWidth", f.lfWidth);
    Read(*key, "lfEscapement", f.lfEscapement);
    Read(*key, "lfOrientation", f.lfOrientation);
    Read(*key, "lfWeight", f.lfWeight);
    Read(*key, "lfItalic", f.lfItalic);
    Read(*key, "lfUnderline", f.lfUnderline);
    Read(*key, "lfStrikeOut", f.lfStrikeOut);
    Read(*key, "lfCharSet", f.lfCharSet);
    Read(*key, "lfOutPrecision", f.lfOutPrecision);
    Read(*key, "lfClipPrecision", f.lfClipPrecision);
    Read(*key, "lfQuality", f.lfQuality);
    Read(*key, "lfPitchAndFamily", f.lfPitchAndFamily);
    // The face name always ends within its 32 bytes.
    if (auto face = key->GetString("lfFaceName")) CopyField(f.lfFaceName, *face);
    Read(*key, "Color", r.color);
    Read(*key, "YPos", r.yPos);
    Read(*key, "XPos", r.xPos);
    Read(*key, "Lines", r.lines);
    Read(*key, "DwellTime", r.dwellTime);
    Read(*key, "UseOverlay", r.useOverlay);
    Read(*key, "ConnectType", r.connectType);
    Read(*key, "ConnectIndex", r.connectIndex);
    Read(*key, "DeviceID", r.deviceId);
    Read(*key, "SubDeviceID", r.subDeviceId);
    Read(*key, "SaveTime", r.saveTime);
  }
  return 0;
}

int CCaptureSettings::CameraDeviceType(int camera) const {
  if (camera < 0) return -1;
  std::optional<win::RegKey> cam = OpenNumbered(kCollectorCamKey, size_t(camera) + 1);
  if (!cam) return -1;
  // A stored 0xFFFFFFFF also turns into -1, so it counts the same as a missing value.
  const auto signedOrMissing = [](std::optional<uint32_t> v) { return v ? int32_t(*v) : -1; };
  const int type = signedOrMissing(ReadNumber(*cam, "ConnectType"));
  const int index = signedOrMissing(ReadNumber(*cam, "ConnectIndex"));
  // Both values must be usable before the second key is opened: a negative index would wrap in the
  // size_t cast below. ConnectType 2 with ConnectIndex 0 leads to LAN\1.
  if (type < 1 || index < 0) return -1;
  std::optional<win::RegKey> device =
      OpenNumbered(type == 1 ? kCollectorComKey : kCollectorLanKey, size_t(index) + 1);
  if (!device) return -1;
  return signedOrMissing(ReadNumber(*device, "DeviceType"));
}

}  // namespace dvr::config
