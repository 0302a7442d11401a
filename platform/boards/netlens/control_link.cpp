/*
 * One thread connects, reads lines and hands parsed states to the sink, then pauses and connects
 * again when the connection ends. Send runs on the caller's thread and shares the socket through
 * socket_, which mutex_ guards. The eventfd carries just one message, to stop, so it is left
 * unread and keeps every later poll from blocking.
 */
#include "platform/boards/netlens/control_link.h"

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

int Connect(int port) {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return -1;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    ::close(s);
    return -1;
  }
  return s;
}

}  // namespace

bool ParseIoLine(const std::string& line, int& kind, int& bits) {
  char tail = 0;
  // The trailing %c catches extra text: "IO 1 5" converts 2 items and passes, "IO 1 5 x" converts
  // 3 and "IO 1" just 1, so both fail. The space before it skips white space, so a carriage return
  // at the end is accepted.
  return std::sscanf(line.c_str(), "IO %d %d %c", &kind, &bits, &tail) == 2;
}

ControlLink::ControlLink(int port, IoSink sink) : port_(port), sink_(std::move(sink)) {}

ControlLink::~ControlLink() { Stop(); }

void ControlLink::Start() {
  if (thread_.joinable() || port_ <= 0 || port_ > 65535) return;
  wake_ = ::eventfd(0, EFD_CLOEXEC);
  if (wake_ < 0) return;
  stop_ = false;
  thread_ = std::thread([this] { Run(); });
}

void ControlLink::Stop() {
  stop_ = true;
  if (wake_ >= 0) {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
  }
  // The thread polls wake_, so it has to end before the descriptor is closed.
  if (thread_.joinable()) thread_.join();
  if (wake_ >= 0) ::close(wake_);
  wake_ = -1;
}

bool ControlLink::Send(const std::string& line) {
  // Held for the whole line, so that lines from two callers cannot mix and the thread cannot close
  // the socket in mid-send.
  std::lock_guard lock(mutex_);
  if (socket_ < 0) return false;
  const std::string text = line + "\n";
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::send(socket_, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

void ControlLink::SetSocket(int socket) {
  std::lock_guard lock(mutex_);
  socket_ = socket;
}

void ControlLink::Run() {
  while (!stop_) {
    const int s = Connect(port_);
    if (s >= 0) {
      SetSocket(s);
      Serve(s);
      // Withdrawn before the close: this waits for a running Send, and later ones see -1, not a
      // number the system may have given to another descriptor.
      SetSocket(-1);
      ::close(s);
    }
    pollfd wait{wake_, POLLIN, 0};
    if (!stop_) ::poll(&wait, 1, kRetryMs);
  }
}

void ControlLink::Serve(int socket) {
  std::string line;
  while (!stop_) {
    pollfd fds[2] = {{socket, POLLIN, 0}, {wake_, POLLIN, 0}};
    // With no time limit and no stop signal, a return means the socket has data or has ended, so
    // the read below does not wait.
    if (::poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN) != 0) return;
    char buffer[512];
    const ssize_t n = ::read(socket, buffer, sizeof buffer);
    if (n <= 0) return;
    for (ssize_t i = 0; i < n; ++i) {
      if (buffer[i] != '\n') {
        // Characters past the limit are dropped, but the line still ends at its newline, so the
        // next one starts clean.
        if (line.size() < kLongestLine) line += buffer[i];
        continue;
      }
      int kind = 0, bits = 0;
      if (ParseIoLine(line, kind, bits)) sink_(kind, bits);
      line.clear();
    }
  }
}

}  // namespace netlens
