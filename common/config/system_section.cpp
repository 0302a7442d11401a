/*
 * Reads single system values straight from a ConfigFile, without loading a whole record. Most
 * readers fetch a row with RecorderKey and pass it to ReadNumber, so defaults and limits stay with
 * the rows; ReadSoundUse names its section and default itself. WritePassword stores the output of
 * ProtectText, and the two password readers test for that form first.
 */
#include "common/config/system_section.h"

#include <algorithm>

#include "common/config/protected_text.h"
#include "common/system_scramble_key.h"

namespace dvr::config {

int ReadChannelCount(const ConfigFile& file) {
  return ReadNumber(file, RecorderKey("BD_CHANNEL"));
}

int ReadBoardType(const ConfigFile& file) { return ReadNumber(file, RecorderKey("BD_TYPE")); }

int ReadImageFormat(const ConfigFile& file) {
  return ReadNumber(file, RecorderKey("IMAGE_FORMAT"));
}

int ReadSensorCount(const ConfigFile& file) {
  return ReadNumber(file, RecorderKey("SensorCount"));
}

int ReadRelayCount(const ConfigFile& file, int which) {
  const int relays = ReadNumber(file, RecorderKey("RelayCount"));
  const int extra = ReadNumber(file, RecorderKey("RelayExCount"));
  switch (which) {
    // Two counts within range can still add up to more than the limit: 12 and 8 give 20, returned
    // as 16.
    case 0: return std::min(relays + extra, kMaxRelays);
    case 1: return relays;
    case 2: return extra;
    default: return 0;
  }
}

bool ReadEmailUsed(const ConfigFile& file) { return ReadNumber(file, RecorderKey("UseEmail")) != 0; }

int ReadRemoteNetUse(const ConfigFile& file) {
  return ReadNumber(file, RecorderKey("RemoteNetUse"));
}

int ReadSoundUse(const ConfigFile& file) { return file.Int(kSystemSection, "SoundUse", 0); }

int ReadAllUser(const ConfigFile& file) { return ReadNumber(file, RecorderKey("AllUser")); }

bool UsersMachineWide(int allUser) { return allUser != 0; }

std::string ReadPassword(const ConfigFile& file, std::string_view section, std::string_view key) {
  std::string stored = file.String(section, key);
  if (IsProtectedForm(stored)) return UnprotectText(stored).value_or("");
  return stored;
}

std::string ReadMailSecret(const ConfigFile& file, std::string_view key) {
  // The cut to 254 characters comes before the form test, so both branches work on the same
  // shortened text.
  std::string stored = file.String(kSystemSection, key).substr(0, 254);
  if (IsProtectedForm(stored)) return UnprotectText(stored).value_or("");
  return UnscrambleText(SystemScrambleKey(), stored);
}

bool WritePassword(const ConfigFile& file, std::string_view section, std::string_view key,
                   std::string_view clearText) {
  std::string stored = ProtectText(clearText);
  // An empty result for a non-empty password means protection failed; returning here leaves the
  // old value in the file.
  if (stored.empty() && !clearText.empty()) return false;
  return file.WriteString(section, key, stored);
}

}  // namespace dvr::config
