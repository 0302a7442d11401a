/*
 * Turns Qt read notifications on non-blocking IPv4 sockets into calls of a receiver, one block at
 * a time, for UDP and TCP devices. Create applies the address filter, opens the socket and only
 * then attaches the notifier; from there incoming data passes the filter and goes to the receiver
 * with the device's table index. Reply answers whoever was last taken: the stored sender for UDP,
 * the open connection for TCP. When a link closes, its notifier goes before its descriptor.
 */
#include "collector/device_socket.h"

#include <arpa/inet.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace collector {
namespace {

constexpr int kBacklog = 5;

// Non-blocking mode keeps a read or accept with nothing waiting from stalling the event loop, and
// close-on-exec keeps child processes from inheriting the descriptor. The caller owns the
// descriptor returned; on failure it is -1 and `error` is filled.
int BoundSocket(int type, int port, std::string& error) {
  const int fd = ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::string("socket: ") + std::strerror(errno);
    return -1;
  }
  // Lets a restarted listener bind its port while connections of the earlier one are still in
  // TIME_WAIT.
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  local.sin_port = htons(static_cast<uint16_t>(port));
  if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
    error = "bind port " + std::to_string(port) + ": " + std::strerror(errno);
    ::close(fd);
    return -1;
  }
  return fd;
}

// Asks the kernel, because a socket bound with port 0 learns its real port only there; without a
// socket the answer is 0.
int LocalPortOf(int fd) {
  sockaddr_in local{};
  socklen_t length = sizeof local;
  if (fd < 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) return 0;
  return ntohs(local.sin_port);
}

// MSG_NOSIGNAL turns a write to a broken connection into an error return instead of a SIGPIPE that
// would end the process. One call must take the whole block: 3 of 5 bytes accepted counts as
// failure.
bool SendAll(int fd, const uint8_t* data, size_t size, const sockaddr_in* to) {
  const ssize_t sent =
      to ? ::sendto(fd, data, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(to), sizeof *to)
         : ::send(fd, data, size, MSG_NOSIGNAL);
  return sent == static_cast<ssize_t>(size);
}

size_t Pending(int fd) {
  int pending = 0;
  return ::ioctl(fd, FIONREAD, &pending) == 0 && pending > 0 ? size_t(pending) : 0;
}

}  // namespace

bool PeerFilter::Set(const std::string& address) {
  allowed_.reset();
  if (address.empty()) return true;
  in_addr parsed{};
  if (::inet_pton(AF_INET, address.c_str(), &parsed) != 1) return false;
  // Kept in network byte order, the same as sin_addr, so Takes compares without converting.
  allowed_ = parsed.s_addr;
  return true;
}

bool PeerFilter::Takes(const sockaddr_in& peer) const {
  return !allowed_ || peer.sin_addr.s_addr == *allowed_;
}

std::string PeerText(const sockaddr_in& peer) {
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
  return std::string(text) + ":" + std::to_string(ntohs(peer.sin_port));
}

bool CDeviceSocket::Create(size_t tableIndex, int port, const std::string& address,
                           NetworkReceiver receiver, std::string& error) {
  // The old socket goes first, since it could hold the very port being bound, and its last sender
  // must not receive the new device's replies.
  Close();
  if (!filter_.Set(address)) {
    error = "Address \"" + address + "\" is not an IPv4 address";
    return false;
  }
  fd_ = BoundSocket(SOCK_DGRAM, port, error);
  if (fd_ < 0) return false;
  tableIndex_ = tableIndex;
  receiver_ = std::move(receiver);
  notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { OnReadable(); });
  return true;
}

void CDeviceSocket::OnReadable() {
  // One datagram at a time, of the size the kernel reports (at least one
  // byte, so that an empty datagram is taken off the queue too).
  std::vector<uint8_t> bytes(Pending(fd_) + 1);
  sockaddr_in from{};
  socklen_t length = sizeof from;
  const ssize_t got = ::recvfrom(fd_, bytes.data(), bytes.size(), 0,
                                 reinterpret_cast<sockaddr*>(&from), &length);
  if (got < 0) return;
  if (!filter_.Takes(from)) {
    std::fprintf(stderr, "Collector: a datagram from %s dropped: not the device's address\n",
                 PeerText(from).c_str());
    return;
  }
  if (!filter_.Restricted() &&
      (!lastSender_ || lastSender_->sin_addr.s_addr != from.sin_addr.s_addr ||
       lastSender_->sin_port != from.sin_port))
    std::fprintf(stderr, "Collector: UDP port %d: data from %s\n", LocalPort(), PeerText(from).c_str());
  // Set after the comparison above, which needs the previous sender, and before the receiver runs,
  // so a Reply made from inside it reaches this sender. Refused datagrams return earlier and never
  // redirect replies.
  lastSender_ = from;
  if (got > 0 && receiver_) receiver_(tableIndex_, bytes.data(), size_t(got));
}

bool CDeviceSocket::Reply(const uint8_t* data, size_t size) {
  return fd_ >= 0 && lastSender_ && SendAll(fd_, data, size, &*lastSender_);
}

void CDeviceSocket::Close() {
  // Left alive, the notifier would go on watching a closed descriptor number, which the system may
  // hand to another socket.
  notifier_.reset();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  lastSender_.reset();
}

int CDeviceSocket::LocalPort() const { return LocalPortOf(fd_); }

bool CDeviceListener::Create(size_t tableIndex, int port, const std::string& address,
                             NetworkReceiver receiver, std::string& error) {
  Close();
  if (!filter_.Set(address)) {
    error = "Address \"" + address + "\" is not an IPv4 address";
    return false;
  }
  fd_ = BoundSocket(SOCK_STREAM, port, error);
  if (fd_ < 0) return false;
  if (::listen(fd_, kBacklog) != 0) {
    error = std::string("listen: ") + std::strerror(errno);
    Close();
    return false;
  }
  tableIndex_ = tableIndex;
  receiver_ = std::move(receiver);
  notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { OnAccept(); });
  return true;
}

void CDeviceListener::OnAccept() {
  sockaddr_in peer{};
  socklen_t length = sizeof peer;
  const int fd = ::accept4(fd_, reinterpret_cast<sockaddr*>(&peer), &length,
                           SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) {
    if (errno != EAGAIN && errno != EWOULDBLOCK)
      std::fprintf(stderr, "Collector: ACServer accept error! (%s)\n", std::strerror(errno));
    return;
  }
  if (!filter_.Takes(peer)) {
    std::fprintf(stderr, "Collector: TCP port %d: %s refused: not the device's address\n",
                 LocalPort(), PeerText(peer).c_str());
    ::close(fd);
    return;
  }
  if (!filter_.Restricted())
    std::fprintf(stderr, "Collector: TCP port %d: connection from %s\n", LocalPort(),
                 PeerText(peer).c_str());
  // Only a peer that passed the filter gets here, so a refused one cannot displace the connection
  // being served.
  CloseConnections();
  connection_ = fd;
  connectionNotifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  QObject::connect(connectionNotifier_.get(), &QSocketNotifier::activated,
                   [this] { OnConnectionReadable(); });
}

void CDeviceListener::OnConnectionReadable() {
  // The extra byte matters at hang-up: with nothing pending, a read into an empty buffer would
  // return 0 whether or not the connection had ended.
  std::vector<uint8_t> bytes(Pending(connection_) + 1);
  const ssize_t got = ::recv(connection_, bytes.data(), bytes.size(), 0);
  if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
    CloseConnections();  // the device hung up
    return;
  }
  if (got > 0 && receiver_) receiver_(tableIndex_, bytes.data(), size_t(got));
}

bool CDeviceListener::Reply(const uint8_t* data, size_t size) {
  return connection_ >= 0 && SendAll(connection_, data, size, nullptr);
}

void CDeviceListener::CloseConnections() {
  connectionNotifier_.reset();
  if (connection_ >= 0) ::close(connection_);
  connection_ = -1;
}

void CDeviceListener::Close() {
  CloseConnections();
  notifier_.reset();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int CDeviceListener::LocalPort() const { return LocalPortOf(fd_); }

}  // namespace collector
