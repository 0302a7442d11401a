/*
 * Turns plain line settings into termios flags, changing only the structure passed in; applying it
 * to a device is left to the caller.
 */
#include "platform/serial/line_attributes.h"

#include <cctype>

namespace serial {

std::optional<speed_t> BaudSpeed(int baud) {
  switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 921600: return B921600;
    default: return std::nullopt;
  }
}

bool SetLineAttributes(termios& t, int baud, char parity, int dataBits, bool twoStopBits) {
  const std::optional<speed_t> speed = BaudSpeed(baud);
  if (!speed || dataBits < 5 || dataBits > 8) return false;
  ::cfmakeraw(&t);
  // cfmakeraw leaves stop bits, CMSPAR, PARODD and hardware flow control as they were, so an
  // earlier setting would linger without this.
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  t.c_iflag &= ~(IXON | IXOFF | IXANY);
  constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
  // Relies on the range check above: 7 data bits pick kSizes[2], which is CS7.
  t.c_cflag |= kSizes[dataBits - 5] | CLOCAL | CREAD;
  if (twoStopBits) t.c_cflag |= CSTOPB;
  switch (std::toupper(static_cast<unsigned char>(parity))) {
    case 'N': case 0: break;
    case 'E': t.c_cflag |= PARENB; break;
    case 'O': t.c_cflag |= PARENB | PARODD; break;
    // With CMSPAR the parity bit is constant, and PARODD chooses mark (1) over space (0).
    case 'M': t.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case 'S': t.c_cflag |= PARENB | CMSPAR; break;
    default: return false;
  }
  return ::cfsetispeed(&t, *speed) == 0 && ::cfsetospeed(&t, *speed) == 0;
}

}  // namespace serial
