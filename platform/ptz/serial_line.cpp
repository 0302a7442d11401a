/*
 * Opens a serial device, sets its line attributes and writes whole byte strings to it. The
 * descriptor is non-blocking, so Write waits with poll when the line is full. fd_ is set only
 * after every setting was accepted, so an open line is a configured one.
 */
#include "platform/ptz/serial_line.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/serial/line_attributes.h"

namespace ptz {

SerialLine::~SerialLine() { Close(); }

bool SerialLine::Open(const std::filesystem::path& device, int baud, char parity, int dataBits,
                      int stopBits) {
  // The old line goes first, so a failed Open leaves the object closed.
  Close();
  if (!serial::BaudSpeed(baud) || dataBits < 5 || dataBits > 8 || (stopBits != 1 && stopBits != 2)) {
    error_ = "unsupported line settings";
    return false;
  }
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error_ = device.string() + ": " + std::strerror(errno);
    return false;
  }
  termios t{};
  // The current settings are read first and then changed; a plain file fails at isatty.
  bool ok = ::isatty(fd) && ::tcgetattr(fd, &t) == 0;
  ok = ok && serial::SetLineAttributes(t, baud, parity, dataBits, stopBits == 2) &&
       ::tcsetattr(fd, TCSANOW, &t) == 0;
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
  // Resetting to -1 lets Close run again, as from the destructor, without closing a reused
  // descriptor number.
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
    // The line takes nothing now: wait up to 1000 ms for room, then retry from the first unsent
    // byte.
    pollfd p{fd_, POLLOUT, 0};
    if (::poll(&p, 1, 1000) <= 0) return false;
  }
  return true;
}

}  // namespace ptz
