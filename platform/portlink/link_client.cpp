/*
 * Carries framed messages to a listener over TCP, one at a time, each waiting for its one-byte
 * answer. Open reads the stored key, tries the host's addresses in turn and says hello; the send
 * methods encode a message and leave the socket to SendBytes. Nothing here locks, so callers must
 * take turns, or two exchanges could take each other's answer.
 */
#include "platform/portlink/link_client.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/portlink/link_key.h"
#include "platform/portlink/link_wire.h"

namespace portlink {
namespace {

bool SendAll(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    // send may take only part of the bytes, hence the loop; MSG_NOSIGNAL makes a closed peer a
    // failed call instead of a SIGPIPE.
    ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

constexpr int kAckTimeoutMs = 3000;

// Sends one message and waits for the listener to confirm it.
bool Exchange(int fd, const std::string& bytes) {
  if (!SendAll(fd, bytes)) return false;
  pollfd polled{fd, POLLIN, 0};
  char ack = 0;
  // A hangup also wakes poll; recv then returns 0 and the exchange fails.
  return ::poll(&polled, 1, kAckTimeoutMs) == 1 && ::recv(fd, &ack, 1, 0) == 1 && ack == kAck;
}

}  // namespace

int LinkClient::Open(const std::string& host, int port) {
  if (port < 1 || port > 65535) return -1;
  std::string key = ReadLinkKey(port);
  if (key.empty()) return -1;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return -1;
  int fd = -1;
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  ::freeaddrinfo(found);
  if (fd >= 0 && !Exchange(fd, EncodeHello(key))) {
    ::close(fd);
    fd = -1;
  }
  return fd;
}

std::unique_ptr<LinkClient> LinkClient::Connect(const std::string& host, int port) {
  int fd = Open(host, port);
  if (fd < 0) return nullptr;
  return std::unique_ptr<LinkClient>(new LinkClient(host, port, fd));
}

LinkClient::~LinkClient() {
  if (fd_ >= 0) ::close(fd_);
}

bool LinkClient::Send(const ShowRecord& show) { return SendBytes(EncodeShow(show)); }

bool LinkClient::SendRecord(std::string_view record) {
  const std::string bytes = EncodeRecord(record);
  // A record that EncodeRecord refuses stops here, so it does not cost a working connection.
  return !bytes.empty() && SendBytes(bytes);
}

// Once more on a fresh connection when the old one broke.
bool LinkClient::SendBytes(const std::string& bytes) {
  if (fd_ >= 0 && Exchange(fd_, bytes)) return true;
  if (fd_ >= 0) ::close(fd_);
  // Open reads the key file again, so a listener restarted with a new key admits this client.
  fd_ = Open(host_, port_);
  return fd_ >= 0 && Exchange(fd_, bytes);
}

}  // namespace portlink
