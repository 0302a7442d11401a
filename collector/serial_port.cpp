/*
 * Runs a thread that sleeps in poll on two descriptors, the terminal and an event used as the stop
 * signal. When input arrives, ReadBlock gathers a block and calls the receiver on that same
 * thread. Close signals the event, joins the thread and only then closes the descriptors, so the
 * monitor never polls a closed one. Write runs on the caller's thread under its own lock.
 */
#include "collector/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace collector {
namespace {

using Clock = std::chrono::steady_clock;

// Consecutive failed waits or reads before the port is given up.
constexpr int kFailuresBeforeGivingUp = 5;
// The pause after a failure, so that a vanished device does not spin.
constexpr int kBackOffMs = 1000;

// Never negative, because poll would take a negative timeout as no limit.
int MsLeft(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

CSerialPort::~CSerialPort() { Close(); }

bool CSerialPort::Open(int portNumber, const std::string& device, const SerialLine& line,
                       Receiver receiver, std::string& error) {
  Close();
  const auto fail = [&](const char* step) {
    // The text is built before Close, whose system calls could overwrite errno.
    error = std::string(step) + " " + device + ": " + std::strerror(errno);
    Close();
    return false;
  };
  fd_ = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) return fail("open");
  if (ioctl(fd_, TIOCEXCL) != 0) return fail("claim");
  if (!ApplySerialLine(fd_, line)) return fail("set up");
  stopFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (stopFd_ < 0) return fail("event");
  portNumber_ = portNumber;
  receiver_ = std::move(receiver);
  failed_ = false;
  // Started last: the monitor reads the descriptors, port number and receiver without a lock, so
  // they must be set before it runs.
  monitor_ = std::thread([this] { Monitor(); });
  return true;
}

// Must not be called from the receiver, which runs on the monitor thread: the thread would be
// joining itself.
void CSerialPort::Close() {
  if (monitor_.joinable()) {
    const uint64_t one = 1;
    if (::write(stopFd_, &one, sizeof one) < 0) std::perror("serial port stop");
    monitor_.join();
  }
  if (stopFd_ >= 0) ::close(stopFd_);
  if (fd_ >= 0) ::close(fd_);
  stopFd_ = fd_ = -1;
}

bool CSerialPort::Write(const void* data, size_t size) {
  std::lock_guard lock(writeLock_);
  if (fd_ < 0) return false;
  const auto deadline = Clock::now() + std::chrono::milliseconds(kSerialBlockMs);
  const auto* bytes = static_cast<const uint8_t*>(data);
  size_t sent = 0;
  while (sent < size) {
    const ssize_t n = ::write(fd_, bytes + sent, size - sent);
    if (n > 0) {
      sent += static_cast<size_t>(n);
      continue;
    }
    // EAGAIN means the output queue is full, so the loop waits for room and goes on from the bytes
    // already sent.
    if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
    pollfd out{fd_, POLLOUT, 0};
    if (MsLeft(deadline) == 0 || ::poll(&out, 1, MsLeft(deadline)) < 0) return false;
  }
  return tcdrain(fd_) == 0;
}

bool CSerialPort::WaitReadable(int timeoutMs, bool& readable, bool& broken) {
  pollfd fds[2] = {{fd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
  const int ready = ::poll(fds, 2, timeoutMs);
  readable = ready > 0 && (fds[0].revents & POLLIN);
  // A hang-up with input still waiting does not count as broken, so the remaining bytes are read
  // first. An interrupted wait is neither readable nor broken, and the caller simply waits again.
  broken = ready < 0 ? errno != EINTR : (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) && !readable;
  return !(ready > 0 && (fds[1].revents & POLLIN));
}

void CSerialPort::ReadBlock() {
  uint8_t block[kSerialBlockBytes];
  size_t size = 0;
  // The second runs from the first input and is not extended: bytes arriving after 300 ms join the
  // block and leave 700 ms for more.
  const auto deadline = Clock::now() + std::chrono::milliseconds(kSerialBlockMs);
  bool readable = true, broken = false;
  while (size < sizeof block) {
    if (readable) {
      const ssize_t n = ::read(fd_, block + size, sizeof block - size);
      if (n > 0) size += static_cast<size_t>(n);
    }
    const int left = MsLeft(deadline);
    if (left == 0 || !WaitReadable(left, readable, broken) || broken) break;
  }
  // Bytes gathered before a stop or a failure are still delivered, so the receiver can be called
  // while Close is waiting.
  if (size > 0 && receiver_) receiver_(portNumber_, block, size);
}

void CSerialPort::Monitor() {
  int failures = 0;
  for (;;) {
    bool readable = false, broken = false;
    if (!WaitReadable(-1, readable, broken)) return;
    if (readable) {
      failures = 0;
      ReadBlock();
      continue;
    }
    if (!broken) continue;
    // Four failures are each followed by a one-second pause and the fifth ends the thread, about
    // four seconds after the first.
    if (++failures >= kFailuresBeforeGivingUp) {
      std::fprintf(stderr, "Collector: COM%d keeps failing; no more reads\n", portNumber_);
      failed_ = true;
      return;
    }
    std::fprintf(stderr, "Collector: COM%d: the device does not answer\n", portNumber_);
    pollfd stop{stopFd_, POLLIN, 0};
    // Pausing on the stop event lets Close end the back-off at once.
    if (::poll(&stop, 1, kBackOffMs) > 0) return;
  }
}

}  // namespace collector
