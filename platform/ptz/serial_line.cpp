#include "platform/ptz/serial_line.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

namespace ptz {

namespace {

speed_t BaudConstant(int baud) {
  switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B0;
  }
}

bool SetParity(termios& t, char parity) {
  t.c_cflag &= ~(PARENB | PARODD | CMSPAR);
  switch (std::toupper(static_cast<unsigned char>(parity))) {
    case 'N': case 0: return true;
    case 'E': t.c_cflag |= PARENB; return true;
    case 'O': t.c_cflag |= PARENB | PARODD; return true;
    case 'M': t.c_cflag |= PARENB | PARODD | CMSPAR; return true;
    case 'S': t.c_cflag |= PARENB | CMSPAR; return true;
    default: return false;
  }
}

tcflag_t DataBits(int bits) {
  switch (bits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    case 8: return CS8;
    default: return 0;
  }
}

}  // namespace

SerialLine::~SerialLine() { Close(); }

bool SerialLine::Open(const std::filesystem::path& device, int baud, char parity, int dataBits,
                      int stopBits) {
  Close();
  const speed_t speed = BaudConstant(baud);
  const tcflag_t size = DataBits(dataBits);
  if (speed == B0 || size == 0 || (stopBits != 1 && stopBits != 2)) {
    error_ = "unsupported line settings";
    return false;
  }
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error_ = device.string() + ": " + std::strerror(errno);
    return false;
  }
  termios t{};
  bool ok = ::isatty(fd) && ::tcgetattr(fd, &t) == 0;
  if (ok) {
    ::cfmakeraw(&t);
    t.c_cflag = (t.c_cflag & ~(CSIZE | CSTOPB)) | size | CLOCAL | CREAD;
    if (stopBits == 2) t.c_cflag |= CSTOPB;
    ok = SetParity(t, parity) && ::cfsetispeed(&t, speed) == 0 && ::cfsetospeed(&t, speed) == 0 &&
         ::tcsetattr(fd, TCSANOW, &t) == 0;
  }
  if (!ok) {
    error_ = device.string() + ": not a serial line with these settings";
    ::close(fd);
    return false;
  }
  fd_ = fd;
  error_.clear();
  return true;
}

void SerialLine::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool SerialLine::Write(std::span<const uint8_t> bytes) {
  if (fd_ < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return false;
    pollfd p{fd_, POLLOUT, 0};
    if (::poll(&p, 1, 1000) <= 0) return false;
  }
  return true;
}

}  // namespace ptz
