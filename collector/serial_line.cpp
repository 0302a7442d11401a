/*
 * Turns the packed indexes of a port's settings into a SerialLine, and that into a readable text
 * or terminal attributes. ApplySerialLine reads the terminal's current attributes, passes them
 * through SerialTermios and writes them back.
 */
#include "collector/serial_line.h"

#include <array>
#include <cstdio>

#include "platform/serial/line_attributes.h"

namespace collector {
namespace {

constexpr std::array<char, 5> kParity = {'N', 'O', 'E', 'M', 'S'};
constexpr std::array<int, 10> kBaud = {2400,  4800,   9600,   19200,  38400,
                                       57600, 115200, 230400, 460800, 921600};
// Kept in tenths so that one and a half stop bits stay a whole number.
constexpr std::array<int, 3> kStopTenths = {10, 15, 20};
constexpr std::array<int, 4> kDataBits = {5, 6, 7, 8};

}  // namespace

// Indexes 0, 2, 0, 0, 3 give parity N, 9600 baud, 10 tenths, no flow control and 8 data bits.
std::optional<SerialLine> ExpandSerialSettings(const uint8_t indexes[5]) {
  const uint8_t parity = indexes[0], baud = indexes[1], stop = indexes[2], flow = indexes[3],
                data = indexes[4];
  // A 4-bit index reaches 15, past the end of every table, so all five are checked before any is
  // used.
  if (parity >= kParity.size() || baud >= kBaud.size() || stop >= kStopTenths.size() ||
      flow > 2 || data >= kDataBits.size())
    return std::nullopt;
  return SerialLine{kParity[parity], kBaud[baud], kStopTenths[stop], static_cast<Flow>(flow),
                    kDataBits[data]};
}

std::string SerialSettingsText(const SerialLine& line) {
  char text[64];
  std::snprintf(text, sizeof text, "baud=%d parity=%c data=%d stop=%s", line.baud, line.parity,
                line.dataBits,
                line.stopTenths == 15 ? "1.5" : line.stopTenths == 20 ? "2" : "1");
  return text;
}

termios SerialTermios(const SerialLine& line, termios tio) {
  serial::SetLineAttributes(tio, line.baud, line.parity, line.dataBits, line.stopTenths > 10);
  // With both at 0 a read returns at once with whatever is there; the waiting is left to poll.
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  // Flow control last: the line settings above leave it off.
  if (line.flow == Flow::XonXoff) tio.c_iflag |= IXON | IXOFF;
  if (line.flow == Flow::Hardware) tio.c_cflag |= CRTSCTS;
  return tio;
}

bool ApplySerialLine(int fd, const SerialLine& line) {
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) return false;
  // Starting from the terminal's own attributes keeps the fields that are not set here.
  tio = SerialTermios(line, tio);
  return tcsetattr(fd, TCSANOW, &tio) == 0;
}

}  // namespace collector
