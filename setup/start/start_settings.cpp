/*
 * Translates between keys of the configuration file and the structs that the pages show. Reading
 * maps stored choices that the buttons and lists cannot display onto ones they can; writing goes
 * key by key and stops at the first failure. CheckPorts stands between the two: the dialog calls
 * it on the typed ports before WritePortKeys, which checks nothing itself.
 */
#include "setup/start/start_settings.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "common/config/system_keys.h"
#include "setup/start/start_texts.h"

namespace setup {

namespace {

using dvr::config::ConfigFile;
using dvr::config::Indexed;
constexpr std::string_view S = dvr::config::kSystemSection;

// Entry i belongs to NETPORT(i + 1). The fourth and sixth must equal the reserved numbers below,
// or CheckPorts would refuse the defaults.
constexpr std::array<std::string_view, 6> kDefaultPorts = {"3000", "3001", "3003",
                                                          "3005", "8800", "4000"};
constexpr int kReservedFourth = 3005;
constexpr int kReservedSixth = 4000;

std::optional<int> PortNumber(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be a number: "3000x" leaves a rest, and an empty text or one too large
  // for an int gives an error.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < 1024 || value > 65535) return std::nullopt;
  return value;
}

}  // namespace

BoardSettings ReadBoardSettings(const ConfigFile& file) {
  BoardSettings board;
  const int channels = file.Int(S, "BD_CHANNEL", 16);
  // A stored 12 becomes 0, and WriteBoardKeys then leaves BD_CHANNEL as it is.
  board.channels =
      std::ranges::find(kChannelChoices, channels) != kChannelChoices.end() ? channels : 0;
  board.pal = file.Int(S, "VideoSort", 0) != 0;
  board.overlay = file.Int(S, "BD_OVERLAY", 0) != 0;
  const int sensors = file.Int(S, "SensorCount", 16);
  board.sensors = sensors == 4 || sensors == 8 ? sensors : 16;
  board.relays = file.Int(S, "RelayCount", 8) == 4 ? 4 : 8;
  return board;
}

std::array<std::string, 6> DefaultPorts() {
  std::array<std::string, 6> ports;
  std::ranges::copy(kDefaultPorts, ports.begin());
  return ports;
}

PortSettings ReadPortSettings(const ConfigFile& file) {
  PortSettings settings;
  for (int i = 0; i < 6; ++i)
    settings.ports[i] = file.String(S, Indexed("NETPORT", i + 1), kDefaultPorts[i]);
  // Overrides what was stored: NETPORT4=3333 still shows as 3005.
  settings.ports[3] = std::to_string(kReservedFourth);
  settings.ports[5] = std::to_string(kReservedSixth);
  settings.port9 = file.String(S, "NETPORT9", kDefaultPort9);
  const int time = file.Int(S, "WATCHDOG_TIME", 30);
  // A stored 70 gives item 4; 45 is not in the list and gives item 0, which stands for 30.
  const bool listed = time >= 30 && time <= 100 && time % 10 == 0;
  settings.watchdogItem = listed ? (time - 30) / 10 : 0;
  // A value other than 0 counts as 1, so the result is a valid index into a list of two items.
  settings.bell = file.Int(S, "WATCHDOG_BELL", 1) == 0 ? 0 : 1;
  settings.option = file.Int(S, "WATCHDOG_OPTION", 1) == 0 ? 0 : 1;
  return settings;
}

std::string_view CheckPorts(const std::array<std::string, 6>& ports) {
  std::array<int, 6> numbers{};
  for (size_t i = 0; i < ports.size(); ++i) {
    const std::optional<int> number = PortNumber(ports[i]);
    if (!number) return texts::kPortRange;
    // Searches just the i numbers already accepted; the zeros in the rest of the array are not
    // compared.
    if (std::find(numbers.begin(), numbers.begin() + i, *number) != numbers.begin() + i)
      return texts::kPortRepeated;
    // Ports are judged in field order: 4000 in the fourth field is reported as reserved before the
    // sixth field is reached and could be called a repeat.
    if ((*number == kReservedFourth && i != 3) || (*number == kReservedSixth && i != 5))
      return texts::kPortReserved;
    numbers[i] = *number;
  }
  return {};
}

bool WriteBoardKeys(const ConfigFile& file, const BoardSettings& board) {
  if (board.channels != 0 && !file.WriteInt(S, "BD_CHANNEL", board.channels)) return false;
  if (!file.WriteInt(S, "VideoSort", board.pal ? 1 : 0)) return false;
  // Covers cameras 1 to channels; with channels 0 the loop does not run and no camera section is
  // touched.
  for (int camera = 1; camera <= board.channels; ++camera)
    if (!file.WriteString(Indexed("Camera", camera), "Image_Resolution", "0")) return false;
  // The && chain ends at the first key that fails, and the keys after it are not tried.
  return file.WriteString(S, "BD_TYPE", "2") && file.WriteString(S, "BD_TYPE_SUB", "0") &&
         file.WriteInt(S, "BD_OVERLAY", board.overlay ? 1 : 0) &&
         file.WriteInt(S, "RelayCount", board.relays) &&
         file.WriteInt(S, "SensorCount", board.sensors) && file.WriteString(S, "IMAGE_FORMAT", "1");
}

bool WritePortKeys(const ConfigFile& file, const PortSettings& ports) {
  for (int i = 0; i < 6; ++i)
    if (!file.WriteString(S, Indexed("NETPORT", i + 1), ports.ports[i])) return false;
  // Undoes the index from ReadPortSettings: item 4 is written as 70.
  return file.WriteInt(S, "WATCHDOG_TIME", 30 + 10 * ports.watchdogItem) &&
         file.WriteInt(S, "WATCHDOG_BELL", ports.bell) &&
         file.WriteInt(S, "WATCHDOG_OPTION", ports.option) &&
         file.WriteString(S, "NETPORT9", ports.port9);
}

}  // namespace setup
