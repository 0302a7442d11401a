#pragma once
// Keys of section System that several programs of the suite read on their
// own, with the recorder's defaults and limits, and the stored passwords.

#include <string>
#include <string_view>

#include "common/config/config_file.h"
#include "common/config/system_keys.h"

namespace dvr::config {

inline constexpr int kMaxRelays = 16;

// The recorder's rows of these keys (system_keys.h), read on their own.
int ReadChannelCount(const ConfigFile& file);  // BD_CHANNEL: low byte, 1 to 32, default 16
int ReadBoardType(const ConfigFile& file);     // BD_TYPE, default 2
int ReadImageFormat(const ConfigFile& file);   // IMAGE_FORMAT, default 1
int ReadSensorCount(const ConfigFile& file);   // SensorCount: low byte, at most 32
// which 0: RelayCount + RelayExCount, 1: RelayCount, 2: RelayExCount; each a
// low byte; the result at most 16; any other `which` gives 0.
int ReadRelayCount(const ConfigFile& file, int which);
bool ReadEmailUsed(const ConfigFile& file);    // UseEmail
int ReadRemoteNetUse(const ConfigFile& file);  // RemoteNetUse, default 0
// SoundUse, default 0: the sound record, which lies outside the system record.
int ReadSoundUse(const ConfigFile& file);
int ReadAllUser(const ConfigFile& file);       // AllUser of section SYSTEM

// Whether the user store is machine-wide (HKEY_LOCAL_MACHINE) for an AllUser
// value: any non-zero value, in every program.
bool UsersMachineWide(int allUser);

// A stored password (RasPwd, LOGPW): the clear text of its protected form
// (empty when it does not decrypt on this machine, e.g. a file copied from
// another one); a value not in that form is taken as it stands.
std::string ReadPassword(const ConfigFile& file, std::string_view section, std::string_view key);
// An e-mail account value (Set1, Set2): the protected form as above, or the
// system scramble that older settings tools wrote.
std::string ReadMailSecret(const ConfigFile& file, std::string_view key);
// Stores a password in the protected form; false when it cannot be stored.
bool WritePassword(const ConfigFile& file, std::string_view section, std::string_view key,
                   std::string_view clearText);

}  // namespace dvr::config
