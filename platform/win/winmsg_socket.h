#pragma once
// The socket side of the window-message transport: the private endpoint
// folder, socket names, the peer check, connecting, and reads and writes
// bounded by a deadline. Used by winmsg_endpoint.cpp and winmsg_send.cpp.

#include <sys/socket.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/win/winmsg.h"

namespace win::winmsg {

using Clock = std::chrono::steady_clock;

Clock::time_point DeadlineAfter(int timeoutMs);
// Milliseconds left until the deadline, at least 0, for poll().
int MillisecondsLeft(Clock::time_point deadline);

// Owns a file descriptor.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset(int fd = -1);

 private:
  int fd_ = -1;
};

// <run folder>/winmsg, created mode 0700 and made so when it exists. Empty
// when it cannot be made, is not a directory of our own user, or is open to
// others and cannot be closed to them.
std::filesystem::path EndpointFolder();

// The file-name stem of a title's endpoint: ASCII letters folded to lower
// case; bytes other than letters, digits and " -_." written %HH (and a
// leading "." too), so a title can never leave the folder. Empty for an
// empty title or one longer than kMaxTitleLength.
std::string EndpointKey(std::string_view title);

// A socket address in the endpoint folder. Long folder paths, which do not
// fit sockaddr_un, are reached through /proc/self/fd of an open folder.
class EndpointAddress {
 public:
  EndpointAddress(const std::filesystem::path& folder, const std::string& fileName);
  bool IsValid() const { return length_ > 0; }
  const sockaddr* address() const { return reinterpret_cast<const sockaddr*>(&storage_); }
  socklen_t length() const { return length_; }

 private:
  UniqueFd folder_;
  sockaddr_storage storage_{};
  socklen_t length_ = 0;
};

struct PeerCredentials {
  pid_t pid = 0;
  uid_t uid = 0;
};
std::optional<PeerCredentials> GetPeerCredentials(int fd);
// The transport's rule: only processes of our own user may talk to us.
bool PeerAllowed(const PeerCredentials& peer, uid_t self);

// Connects to the endpoint with the key and checks that its owner runs as
// our user. The descriptor is non-blocking and close-on-exec. Fails with
// NoWindow (no socket, or no one listening), Refused or Timeout.
struct Connection {
  UniqueFd fd;
  SendStatus status = SendStatus::Failed;
  PeerCredentials owner;
};
Connection ConnectEndpoint(std::string_view title, Clock::time_point deadline);

// Reads or writes the whole block before the deadline on a non-blocking
// descriptor. ReadExact gives the bytes read: fewer on end of file, a
// broken connection or the deadline (timedOut tells the last).
bool WriteAll(int fd, std::span<const std::byte> bytes, Clock::time_point deadline);
size_t ReadExact(int fd, std::span<std::byte> bytes, Clock::time_point deadline,
                 bool* timedOut = nullptr);

}  // namespace win::winmsg
