/*
 * Lets a person or script steer the simulated boards with text lines. RunCommand splits a line
 * into words, checks their count and form, calls the device and turns its answer into a reply that
 * starts with OK or ERR. It keeps no state between calls.
 */
#include "platform/boards/m4sim/sim_commands.h"

#include <charconv>
#include <cstdio>
#include <sstream>
#include <vector>

#include "platform/boards/m4sim/sim_device.h"

namespace m4sim {
namespace {

constexpr const char* kHelp =
    "OK commands (cameras from 1, as the recorder's window shows them):\n"
    "  status\n"
    "  relays\n"
    "  sensor <input 0-31> on|off\n"
    "  sensors <word>\n"
    "  loss <camera> on|off\n"
    "  motion <camera> <x> <y> <w> <h>\n"
    "  motion <camera> off\n"
    "  fault <board 0-7>\n"
    "  refuse on|off\n";

std::vector<std::string> Words(std::string_view line) {
  std::istringstream in{std::string(line)};
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The whole word must be a number: 0x1F gives 31, while 12x, a bare 0x and values too large for
// long are refused.
bool Number(const std::string& text, long& value) {
  int base = 10;
  std::string_view digits = text;
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    digits.remove_prefix(2);
  }
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  return ec == std::errc() && end == digits.data() + digits.size();
}

// The comma expression stores the value and then returns true; on any other word the output stays
// unchanged.
bool OnOff(const std::string& text, bool& on) {
  if (text == "on" || text == "1") return on = true, true;
  if (text == "off" || text == "0") return on = false, true;
  return false;
}

std::string Result(bool ok, const char* what) { return ok ? "OK" : std::string("ERR ") + what; }

// The board's channel of a camera number as people give it (from 1); -1
// when it is no number.
int ChannelOf(const std::string& text) {
  // Camera 1 becomes channel 0. The upper limit only keeps the cast to int in range; whether the
  // camera exists is left to the device.
  long camera = 0;
  return Number(text, camera) && camera >= 1 && camera <= 1024 ? static_cast<int>(camera - 1) : -1;
}

}  // namespace

std::string RunCommand(SimDevice& device, std::string_view line) {
  const auto w = Words(line);
  if (w.empty()) return "ERR empty command";
  const std::string& cmd = w[0];
  long n = 0;
  bool on = false;
  if (cmd == "help") return kHelp;
  if (cmd == "status" && w.size() == 1) return "OK\n" + device.StatusText();
  if (cmd == "relays" && w.size() == 1) {
    char text[16];
    std::snprintf(text, sizeof text, "OK 0x%04X", device.RelayWord());
    return text;
  }
  if (cmd == "sensor" && w.size() == 3 && Number(w[1], n) && OnOff(w[2], on))
    return Result(device.SetSensorActive(static_cast<int>(n), on), "no such sensor input");
  // The range is checked before narrowing, so an oversized word is refused instead of losing its
  // upper bits.
  if (cmd == "sensors" && w.size() == 2 && Number(w[1], n) && n >= 0 && n <= 0xFFFFFFFFL) {
    device.SetSensorWord(static_cast<uint32_t>(n));
    return "OK";
  }
  if (cmd == "loss" && w.size() == 3 && OnOff(w[2], on))
    return Result(device.SetVideoLoss(ChannelOf(w[1]), on), "no such camera");
  if (cmd == "motion" && w.size() == 3 && w[2] == "off")
    return Result(device.SetMotionRegion(ChannelOf(w[1]), std::nullopt), "no such camera");
  if (cmd == "motion" && w.size() == 6) {
    long v[4];
    // All four values are checked before the device is touched: "motion 2 16 32 64 48" sets the
    // region 16, 32, 64, 48 on channel 1.
    for (int i = 0; i < 4; ++i)
      if (!Number(w[2 + i], v[i]) || v[i] < 0 || v[i] > 4096) return "ERR bad region";
    const Region r{int(v[0]), int(v[1]), int(v[2]), int(v[3])};
    return Result(device.SetMotionRegion(ChannelOf(w[1]), r),
                  "no such camera, or its pictures could not be made");
  }
  // Boards count from 0 although cameras count from 1: board 1 carries cameras 5 to 8.
  if (cmd == "fault" && w.size() == 2 && Number(w[1], n))
    return Result(device.RaiseBoardFault(static_cast<int>(n)), "no such board, or not open");
  if (cmd == "refuse" && w.size() == 2 && OnOff(w[1], on)) {
    device.SetRefuseLayout(on);
    return "OK";
  }
  // Also reached by a known command with a wrong word count or a malformed number or switch.
  return "ERR unknown command or arguments: " + std::string(line) + " (see --help)";
}

}  // namespace m4sim
