#include "collector/serial_line.h"

#include <array>
#include <cstdio>

namespace collector {
namespace {

constexpr std::array<char, 5> kParity = {'N', 'O', 'E', 'M', 'S'};
constexpr std::array<int, 10> kBaud = {2400, 4800, 9600, 14400, 19200,
                                       38400, 57600, 115200, 460800, 921600};
constexpr std::array<int, 3> kStopTenths = {10, 15, 20};
constexpr std::array<int, 4> kDataBits = {5, 6, 7, 8};

std::optional<speed_t> Speed(int baud) {
  switch (baud) {
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 460800: return B460800;
    case 921600: return B921600;
    default: return std::nullopt;  // 14400 has no termios speed
  }
}

tcflag_t Size(int dataBits) {
  switch (dataBits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    default: return CS8;
  }
}

}  // namespace

std::optional<SerialLine> ExpandSerialSettings(const uint8_t indexes[5]) {
  const uint8_t parity = indexes[0], baud = indexes[1], stop = indexes[2], flow = indexes[3],
                data = indexes[4];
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
  cfmakeraw(&tio);
  const speed_t speed = Speed(line.baud).value_or(B9600);
  cfsetispeed(&tio, speed);
  cfsetospeed(&tio, speed);
  tio.c_cflag |= CLOCAL | CREAD;
  tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
  tio.c_cflag |= Size(line.dataBits);
  switch (line.parity) {
    case 'O': tio.c_cflag |= PARENB | PARODD; break;
    case 'E': tio.c_cflag |= PARENB; break;
    case 'M': tio.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case 'S': tio.c_cflag |= PARENB | CMSPAR; break;
    default: break;
  }
  if (line.stopTenths > 10) tio.c_cflag |= CSTOPB;
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  // Flow control last: the line settings above leave it off.
  tio.c_cflag &= ~CRTSCTS;
  tio.c_iflag &= ~(IXON | IXOFF | IXANY);
  if (line.flow == Flow::XonXoff) tio.c_iflag |= IXON | IXOFF;
  if (line.flow == Flow::Hardware) tio.c_cflag |= CRTSCTS;
  return tio;
}

bool ApplySerialLine(int fd, const SerialLine& line) {
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) return false;
  tio = SerialTermios(line, tio);
  return tcsetattr(fd, TCSANOW, &tio) == 0;
}

}  // namespace collector
