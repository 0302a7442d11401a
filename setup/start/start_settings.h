#pragma once
// The keys of halvane.dat that START's two pages show and write: the capture
// board (channels, video system, live-video card, sensors, relays) and the
// network ports with the watchdog.

#include <array>
#include <string>
#include <string_view>

#include "common/config/config_file.h"

namespace setup {

inline constexpr std::array<int, 5> kChannelChoices = {4, 6, 8, 16, 32};
inline constexpr int kWatchdogItems = 8;  // "30" to "100" in steps of 10

struct BoardSettings {
  int channels = 16;  // one of kChannelChoices; 0: none chosen (BD_CHANNEL not written)
  bool pal = false;
  bool overlay = false;
  int sensors = 16;   // 4, 8 or 16
  int relays = 8;     // 4 or 8
};

struct PortSettings {
  std::array<std::string, 6> ports;  // NETPORT1 .. NETPORT6 as typed
  std::string port9;                 // NETPORT9 as typed
  int watchdogItem = 0;              // WATCHDOG_TIME = 30 + 10 x item
  int bell = 1;                      // WATCHDOG_BELL: 0 off, 1 on
  int option = 1;                    // WATCHDOG_OPTION: list item, 0 "on", 1 "off"
};

// As stored (a BD_CHANNEL outside the choices: none chosen; other sensor
// and relay counts show 16 and 8).
BoardSettings ReadBoardSettings(const dvr::config::ConfigFile& file);
// As stored with their defaults; the fourth and sixth port are always
// 3005 and 4000, and a WATCHDOG_TIME that is not listed selects 30.
PortSettings ReadPortSettings(const dvr::config::ConfigFile& file);
// The "Domyślne" button's ports.
std::array<std::string, 6> DefaultPorts();
inline constexpr std::string_view kDefaultPort9 = "3007";

// The message of the first port that is refused, empty when all six pass:
// each between 1024 and 65535, none equal to an earlier one, 3005 only in
// the fourth and 4000 only in the sixth field. NETPORT9 is not checked.
std::string_view CheckPorts(const std::array<std::string, 6>& ports);

// False when a key cannot be written (the keys written before it stay).
bool WriteBoardKeys(const dvr::config::ConfigFile& file, const BoardSettings& board);
bool WritePortKeys(const dvr::config::ConfigFile& file, const PortSettings& ports);

}  // namespace setup
