/*
 * A link's thread takes its socket from Connected, passes raw bytes to the sink in Serve, and
 * drops the connection when reading ends. Send may also open the connection, so both go through
 * mutex_ and whoever comes first connects. The eventfd therefore has two meanings, a new socket or
 * a stop, and stop_ tells them apart. ControlLines can turn such bytes into I/O states, while
 * Forwarder has no thread and connects within Write.
 */
#include "platform/boards/netlens/loopback_link.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

namespace netlens {

namespace {

constexpr int kRetryMs = 500;
constexpr size_t kLongestLine = 256;

bool SendAll(int socket, const char* bytes, size_t length) {
  size_t done = 0;
  while (done < length) {
    const ssize_t n = ::send(socket, bytes + done, length - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

int ConnectTo(const std::string& address, int port) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  // The range check comes before the socket is made, so the port narrowed to 16 bits above is not
  // used when it did not fit. The address must be numeric; a host name is refused.
  if (port <= 0 || port > 65535 || ::inet_pton(AF_INET, address.c_str(), &to.sin_addr) != 1)
    return -1;
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return -1;
  if (::connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    ::close(s);
    return -1;
  }
  return s;
}

bool ParseIoLine(const std::string& line, int& kind, int& bits) {
  char tail = 0;
  return std::sscanf(line.c_str(), "IO %d %d %c", &kind, &bits, &tail) == 2;
}

// The unfinished line is kept between calls, since a read can end anywhere: "IO 1" followed by "
// 5" and a newline reports kind 1, bits 5.
void ControlLines::Take(const char* bytes, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (bytes[i] != '\n') {
      if (line_.size() < kLongestLine) line_ += bytes[i];
      continue;
    }
    int kind = 0, bits = 0;
    if (ParseIoLine(line_, kind, bits)) sink_(kind, bits);
    line_.clear();
  }
}

Forwarder::~Forwarder() {
  if (socket_ >= 0) ::close(socket_);
}

void Forwarder::Set(std::string address, int port) {
  std::lock_guard lock(mutex_);
  if (socket_ >= 0) ::close(socket_);
  socket_ = -1;
  address_ = std::move(address);
  port_ = port;
}

bool Forwarder::Write(const char* bytes, size_t length) {
  std::lock_guard lock(mutex_);
  // Before Set the port is 0, which ConnectTo refuses, so Write returns false without a target.
  if (socket_ < 0) socket_ = ConnectTo(address_, port_);
  if (socket_ < 0) return false;
  if (SendAll(socket_, bytes, length)) return true;
  ::close(socket_);
  // The bytes of the failed write are not sent again; the next Write opens a new connection.
  socket_ = -1;
  return false;
}

LoopbackLink::LoopbackLink(int port, Sink sink) : port_(port), sink_(std::move(sink)) {}

LoopbackLink::~LoopbackLink() { Stop(); }

void LoopbackLink::Start() {
  if (thread_.joinable() || port_ <= 0 || port_ > 65535) return;
  wake_ = ::eventfd(0, EFD_CLOEXEC);
  if (wake_ < 0) return;
  stop_ = false;
  thread_ = std::thread([this] { Run(); });
}

void LoopbackLink::Stop() {
  stop_ = true;
  if (wake_ >= 0) Wake();
  if (thread_.joinable()) thread_.join();
  // Send can have connected after the thread's last Disconnect, so the socket is closed once more
  // after the join.
  Disconnect();
  if (wake_ >= 0) ::close(wake_);
  wake_ = -1;
}

bool LoopbackLink::Send(std::string_view bytes) {
  std::lock_guard lock(mutex_);
  if (socket_ < 0 && !stop_ && thread_.joinable()) {
    // Not connected yet: connect now, and the thread reads it from then on.
    socket_ = ConnectTo("127.0.0.1", port_);
    // The thread may be in its retry pause; waking it makes it serve this socket at once.
    if (socket_ >= 0) Wake();
  }
  return socket_ >= 0 && SendAll(socket_, bytes.data(), bytes.size());
}

void LoopbackLink::Wake() {
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
}

// The eventfd is a blocking one, so this is called just after poll has reported it; a read at
// count 0 would wait. One read clears any number of wakes.
void LoopbackLink::DrainWake() {
  uint64_t count = 0;
  [[maybe_unused]] const ssize_t n = ::read(wake_, &count, sizeof count);
}

int LoopbackLink::Connected() {
  std::lock_guard lock(mutex_);
  if (socket_ < 0) socket_ = ConnectTo("127.0.0.1", port_);
  return socket_;
}

void LoopbackLink::Disconnect() {
  std::lock_guard lock(mutex_);
  // Closing under the lock keeps Send from writing to a descriptor that has been closed.
  if (socket_ >= 0) ::close(socket_);
  socket_ = -1;
}

void LoopbackLink::Run() {
  while (!stop_) {
    if (const int s = Connected(); s >= 0) {
      Serve(s);
      Disconnect();
    }
    pollfd wait{wake_, POLLIN, 0};
    // Draining cannot lose a stop: Stop sets stop_ before it writes, and the loop tests the flag
    // again.
    if (!stop_ && ::poll(&wait, 1, kRetryMs) > 0) DrainWake();
  }
}

void LoopbackLink::Serve(int socket) {
  while (!stop_) {
    pollfd fds[2] = {{socket, POLLIN, 0}, {wake_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) return;
    if ((fds[1].revents & POLLIN) != 0) {
      if (stop_) return;
      DrainWake();
    }
    // After a mere wake the socket may have nothing to read, and reading would block. Hang-up and
    // error do go on to the read, which then reports the end.
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
    char buffer[512];
    const ssize_t n = ::read(socket, buffer, sizeof buffer);
    if (n <= 0) return;
    sink_(buffer, static_cast<size_t>(n));
  }
}

}  // namespace netlens
