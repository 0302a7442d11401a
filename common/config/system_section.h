#pragma once
// Keys of section System that several programs of the suite read themselves,
// with the recorder's defaults and limits, and the stored passwords. Every
// program reads these through the functions here so that all agree.

#include <string>
#include <string_view>

#include "common/config/config_file.h"

namespace dvr::config {

inline constexpr std::string_view kSystemSection = "System";

inline constexpr int kDefaultChannelCount = 16;
inline constexpr int kDefaultSensorCount = 16;
inline constexpr int kDefaultRelayCount = 4;
inline constexpr int kMaxRelays = 16;

// A channel count as stored (low byte of BD_CHANNEL) limited to 1..32: the
// views and every per-camera table hold 32 entries.
int ClampChannelCount(int lowByte);

// BD_CHANNEL: low byte, limited to 1..32. The network server passes its own
// default (4).
int ReadChannelCount(const ConfigFile& file, int defaultCount = kDefaultChannelCount);
int ReadBoardType(const ConfigFile& file);    // BD_TYPE, default 2
int ReadImageFormat(const ConfigFile& file);  // IMAGE_FORMAT, default 1
// SensorCount: low byte, at most 32.
int ReadSensorCount(const ConfigFile& file);
// which 0: RelayCount + RelayExCount, 1: RelayCount, 2: RelayExCount; each a
// low byte; the result at most 16; any other `which` gives 0.
int ReadRelayCount(const ConfigFile& file, int which);
bool ReadEmailUsed(const ConfigFile& file);   // UseEmail
int ReadRemoteNetUse(const ConfigFile& file); // RemoteNetUse, default 0
int ReadSoundUse(const ConfigFile& file);     // SoundUse, default 0
// LogFile, default "C:\RecorderLog.dat" (a Windows-style path).
std::string ReadLogFile(const ConfigFile& file);
// DVR_NAME, default empty (the recorder's name; the e-mail sender name
// defaults to "DVR" instead).
std::string ReadRecorderName(const ConfigFile& file);
int ReadAllUser(const ConfigFile& file);      // AllUser of section SYSTEM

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
