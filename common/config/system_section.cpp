#include "common/config/system_section.h"

#include <algorithm>

#include "common/config/protected_text.h"
#include "common/system_scramble_key.h"

namespace dvr::config {

int ClampChannelCount(int lowByte) { return std::clamp(lowByte, 1, 32); }

int ReadChannelCount(const ConfigFile& file, int defaultCount) {
  return ClampChannelCount(file.Byte(kSystemSection, "BD_CHANNEL", defaultCount));
}

int ReadBoardType(const ConfigFile& file) { return file.Int(kSystemSection, "BD_TYPE", 2); }

int ReadImageFormat(const ConfigFile& file) { return file.Int(kSystemSection, "IMAGE_FORMAT", 1); }

int ReadSensorCount(const ConfigFile& file) {
  return std::min<int>(file.Byte(kSystemSection, "SensorCount", kDefaultSensorCount), 32);
}

int ReadRelayCount(const ConfigFile& file, int which) {
  int relays = file.Byte(kSystemSection, "RelayCount", kDefaultRelayCount);
  int extra = file.Byte(kSystemSection, "RelayExCount", 0);
  switch (which) {
    case 0: return std::min(relays + extra, kMaxRelays);
    case 1: return std::min(relays, kMaxRelays);
    case 2: return std::min(extra, kMaxRelays);
    default: return 0;
  }
}

bool ReadEmailUsed(const ConfigFile& file) { return file.Int(kSystemSection, "UseEmail", 0) != 0; }

int ReadRemoteNetUse(const ConfigFile& file) { return file.Int(kSystemSection, "RemoteNetUse", 0); }

int ReadSoundUse(const ConfigFile& file) { return file.Int(kSystemSection, "SoundUse", 0); }

std::string ReadLogFile(const ConfigFile& file) {
  return file.String(kSystemSection, "LogFile", "C:\\RecorderLog.dat");
}

std::string ReadRecorderName(const ConfigFile& file) { return file.String(kSystemSection, "DVR_NAME"); }

int ReadAllUser(const ConfigFile& file) { return file.Int("SYSTEM", "AllUser", 0); }

bool UsersMachineWide(int allUser) { return allUser != 0; }

std::string ReadPassword(const ConfigFile& file, std::string_view section, std::string_view key) {
  std::string stored = file.String(section, key);
  if (IsProtectedForm(stored)) return UnprotectText(stored).value_or("");
  return stored;
}

std::string ReadMailSecret(const ConfigFile& file, std::string_view key) {
  std::string stored = file.String(kSystemSection, key).substr(0, 254);
  if (IsProtectedForm(stored)) return UnprotectText(stored).value_or("");
  return UnscrambleText(SystemScrambleKey(), stored);
}

bool WritePassword(const ConfigFile& file, std::string_view section, std::string_view key,
                   std::string_view clearText) {
  std::string stored = ProtectText(clearText);
  if (stored.empty() && !clearText.empty()) return false;
  return file.WriteString(section, key, stored);
}

}  // namespace dvr::config
