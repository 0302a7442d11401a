/*
 * Reads the station list from the configuration file and derives the machine's serial text.
 * Missing keys fall back to an empty address or port 0, which leaves a station in the list but
 * unused, so positions in the list still match the key numbers.
 */
#include "remotegate/cms_settings.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include "platform/win/profile.h"

namespace rgate {
namespace {

constexpr const char* kCmsSection = "CMS";
constexpr const char* kNetSection = "CMSNETSETTING";
constexpr size_t kMaxAddressChars = 49;
constexpr size_t kMaxLocalAddressChars = 255;

CmsStation ReadStation(const std::string& addressKey, const std::string& portKey,
                       const std::filesystem::path& file) {
  CmsStation station;
  station.address = win::GetPrivateProfileString(kNetSection, addressKey, "", file)
                        .substr(0, kMaxAddressChars);
  station.port = win::GetPrivateProfileInt(kNetSection, portKey, 0, file);
  return station;
}

}  // namespace

CmsSettings ReadCmsSettings(const std::filesystem::path& file) {
  CmsSettings settings;
  settings.enabled = win::GetPrivateProfileInt(kCmsSection, "USECMS", 0, file) != 0;
  if (!settings.enabled) return settings;
  settings.localAddress =
      win::GetPrivateProfileString(kNetSection, "LOCALIP", "", file).substr(0, kMaxLocalAddressChars);
  settings.stations.push_back(ReadStation("SERVERIP", "SERVERPORT", file));
  // Clamped so that a negative count adds no station and a huge one cannot grow the list past 254
  // extras.
  const int extra = std::clamp(win::GetPrivateProfileInt(kNetSection, "COUNTCMSEX", 0, file), 0,
                               CmsSettings::kMaxExtraStations);
  for (int i = 1; i <= extra; ++i)
    settings.stations.push_back(
        ReadStation("IP" + std::to_string(i), "PORT" + std::to_string(i), file));
  return settings;
}

std::string MachineSerialText(const std::filesystem::path& machineIdFile) {
  std::ifstream in(machineIdFile);
  std::string id;
  // An unreadable file or a first word under 8 characters gives "0".
  if (!(in >> id) || id.size() < 8) return "0";
  unsigned long value = 0;
  for (size_t i = 0; i < 8; ++i) {
    const int c = std::tolower(static_cast<unsigned char>(id[i]));
    if (!std::isxdigit(c)) return "0";
    // Shifts in one hexadecimal digit: "0000001f" ends as 1 x 16 + 15 = 31. Eight digits fit in 32
    // bits.
    value = value * 16 + static_cast<unsigned long>(c <= '9' ? c - '0' : c - 'a' + 10);
  }
  return std::to_string(value);
}

}  // namespace rgate
