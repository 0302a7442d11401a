/*
 * Finds, opens and uses the Unix sockets behind window titles. ConnectEndpoint turns a title into
 * a file-name key, checks the folder, builds the address, connects and compares the peer's user
 * with ours before it hands out the descriptor. Reads and writes then try the socket first and
 * poll only when it would block. All waits are measured against one steady-clock deadline, so
 * retries do not extend the time allowed.
 */
#include "platform/win/winmsg_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/win/paths.h"

namespace win::winmsg {

Clock::time_point DeadlineAfter(int timeoutMs) {
  // A negative timeout counts as 0 and gives a deadline that is already due, not an endless wait.
  return Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
}

int MillisecondsLeft(Clock::time_point deadline) {
  // Rounded up, so 0.2 ms left gives 1. Rounding down would give 0, which WriteAll and ReadExact
  // take as the deadline reached.
  auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

void UniqueFd::reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

std::filesystem::path EndpointFolder() {
  std::filesystem::path folder = RunDirectory() / "winmsg";
  // A folder that already exists is fine here, but it still has to pass the checks below.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  struct stat st;
  // lstat does not follow links, so a symbolic link under this name fails the directory test.
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
    return {};
  // A folder of ours left at, say, 0755 is tightened to 0700 and then accepted.
  if ((st.st_mode & 0077) != 0 && ::chmod(folder.c_str(), 0700) != 0) return {};
  return folder;
}

std::string EndpointKey(std::string_view title) {
  if (title.empty() || title.size() > kMaxTitleLength) return {};
  std::string key;
  for (size_t i = 0; i < title.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(title[i]);
    // Folding case makes titles that differ only in ASCII case share one endpoint. For example
    // "Dvr/2" becomes "dvr%2F2". The percent sign is escaped too, as %25, so an escape cannot be
    // confused with a title that spells one out.
    if (c >= 'A' && c <= 'Z') {
      key += static_cast<char>(c - 'A' + 'a');
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' ||
               c == '_' || (c == '.' && i > 0)) {
      key += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      key += hex;
    }
  }
  return key;
}

EndpointAddress::EndpointAddress(const std::filesystem::path& folder, const std::string& fileName) {
  auto* un = reinterpret_cast<sockaddr_un*>(&storage_);
  un->sun_family = AF_UNIX;
  std::string path = (folder / fileName).string();
  if (path.size() >= sizeof un->sun_path) {
    // The short path names this descriptor, so folder_ must stay open for as long as the address
    // is in use.
    folder_.reset(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    // Leaving early keeps length_ at 0, which is how IsValid reports an address that could not be
    // built.
    if (!folder_) return;
    path = "/proc/self/fd/" + std::to_string(folder_.get()) + "/" + fileName;
    if (path.size() >= sizeof un->sun_path) return;
  }
  std::memcpy(un->sun_path, path.c_str(), path.size() + 1);
  length_ = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
}

std::optional<PeerCredentials> GetPeerCredentials(int fd) {
  ucred cred{};
  socklen_t length = sizeof cred;
  // The kernel fills these in, so they do not rest on anything the peer writes.
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || length != sizeof cred)
    return std::nullopt;
  return PeerCredentials{cred.pid, cred.uid};
}

bool PeerAllowed(const PeerCredentials& peer, uid_t self) { return peer.uid == self; }

Connection ConnectEndpoint(std::string_view title, Clock::time_point deadline) {
  Connection c;
  std::string key = EndpointKey(title);
  if (key.empty()) {
    c.status = SendStatus::NoWindow;
    return c;
  }
  std::filesystem::path folder = EndpointFolder();
  if (folder.empty()) {
    c.status = SendStatus::Refused;
    return c;
  }
  EndpointAddress address(folder, key + ".sock");
  if (!address.IsValid()) {
    c.status = SendStatus::NoWindow;
    return c;
  }
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  // The status is still its default, Failed, as it is for connect errors not named below.
  if (!fd) return c;
  while (::connect(fd.get(), address.address(), address.length()) != 0) {
    if (errno == EINTR) continue;
    if (errno == EAGAIN) {  // the listener's backlog is full: try again shortly
      if (Clock::now() >= deadline) {
        c.status = SendStatus::Timeout;
        return c;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    // ENOENT means there is no socket file; ECONNREFUSED means the file is there but nobody
    // listens on it.
    if (errno == ENOENT || errno == ECONNREFUSED || errno == ENOTDIR)
      c.status = SendStatus::NoWindow;
    else if (errno == EACCES || errno == EPERM)
      c.status = SendStatus::Refused;
    return c;
  }
  auto owner = GetPeerCredentials(fd.get());
  // Done before any message byte is sent. On refusal the local fd closes the socket, and the
  // caller gets an empty one.
  if (!owner || !PeerAllowed(*owner, ::geteuid())) {
    c.status = SendStatus::Refused;
    return c;
  }
  c.fd = std::move(fd);
  c.owner = *owner;
  c.status = SendStatus::Ok;
  return c;
}

bool WriteAll(int fd, std::span<const std::byte> bytes, Clock::time_point deadline) {
  size_t done = 0;
  while (done < bytes.size()) {
    // Without MSG_NOSIGNAL, writing to a peer that has closed would raise SIGPIPE, which by
    // default ends the process.
    ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return false;
    pollfd p{fd, POLLOUT, 0};
    int left = MillisecondsLeft(deadline);
    // The deadline is looked at only when the socket takes no more, so bytes that fit at once go
    // out even when it has passed.
    if (left == 0) return false;
    ::poll(&p, 1, left);  // until the deadline of the monotonic clock, however long a wait lasts
  }
  return true;
}

size_t ReadExact(int fd, std::span<std::byte> bytes, Clock::time_point deadline, bool* timedOut) {
  if (timedOut) *timedOut = false;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::recv(fd, bytes.data() + done, bytes.size() - done, 0);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    // The peer closed: the count stays short and timedOut stays false, which ReadReply reports as
    // Failed.
    if (n == 0) break;
    if (errno == EINTR) continue;
    if (errno != EAGAIN) break;
    pollfd p{fd, POLLIN, 0};
    int left = MillisecondsLeft(deadline);
    if (left == 0) {
      if (timedOut) *timedOut = true;
      break;
    }
    ::poll(&p, 1, left);  // until the deadline of the monotonic clock, however long a wait lasts
  }
  return done;
}

}  // namespace win::winmsg
