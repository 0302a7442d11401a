/*
 * Runs a TCP server on one thread that admits senders by key and passes their messages to a
 * handler. Start binds the port, stores a key and creates the object, whose constructor starts
 * Run. Run polls the wake descriptor, the listening socket and the connections, feeds received
 * bytes to each connection's decoder and answers every message it accepts. The connection list
 * belongs to that thread alone, so it needs no lock; the destructor stops the thread through the
 * wake descriptor.
 */
#include "platform/portlink/link_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "platform/portlink/link_key.h"
#include "platform/portlink/link_wire.h"

namespace portlink {
namespace {

constexpr size_t kMaxConnections = 16;
// A connection must show the key this soon, or it is closed.
constexpr auto kKeyDeadline = std::chrono::seconds(5);

struct Connection {
  explicit Connection(int socket) : fd(socket), opened(std::chrono::steady_clock::now()) {}
  int fd;
  std::chrono::steady_clock::time_point opened;
  bool admitted = false;
  FrameDecoder decoder;
};

bool KeysEqual(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  // Goes through all the bytes instead of stopping at the first difference, so the time taken does
  // not tell how much of a key matched.
  for (size_t i = 0; i < a.size(); ++i) difference |= a[i] ^ b[i];
  return difference == 0;
}

// MSG_DONTWAIT keeps a peer that does not read its answers from holding up the one thread; a full
// send buffer counts as failure and ends the connection.
bool SendAck(int fd) { return ::send(fd, &kAck, 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1; }

}  // namespace

std::unique_ptr<LinkListener> LinkListener::Start(int port, Handler handler) {
  if (port < 1 || port > 65535) return nullptr;
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 8) != 0) {
    ::close(fd);
    return nullptr;
  }
  // The key is made only once the port is held, so a Start that fails on a taken port leaves the
  // running listener's key file alone.
  std::string key = CreateLinkKey(port);
  int wake = ::eventfd(0, EFD_CLOEXEC);
  if (key.empty() || wake < 0) {
    if (wake >= 0) ::close(wake);
    ::close(fd);
    RemoveLinkKey(port, key);
    return nullptr;
  }
  return std::unique_ptr<LinkListener>(
      new LinkListener(port, fd, wake, std::move(key), std::move(handler)));
}

LinkListener::LinkListener(int port, int listenFd, int wakeFd, std::string key, Handler handler)
    : port_(port),
      listenFd_(listenFd),
      wakeFd_(wakeFd),
      key_(std::move(key)),
      handler_(std::move(handler)) {
  // Started in the body, when the members that Run uses are all set.
  thread_ = std::thread([this] { Run(); });
}

LinkListener::~LinkListener() {
  uint64_t one = 1;
  (void)!::write(wakeFd_, &one, sizeof one);
  // Waits for a handler call in progress, so the listener must not be destroyed from its own
  // handler. The descriptors are closed only after Run has stopped using them.
  thread_.join();
  ::close(wakeFd_);
  ::close(listenFd_);
  RemoveLinkKey(port_, key_);
}

void LinkListener::Run() {
  std::vector<Connection> connections;
  std::vector<pollfd> polled;
  char buffer[16 * 1024];
  for (;;) {
    polled.clear();
    polled.push_back({wakeFd_, POLLIN, 0});
    polled.push_back({listenFd_, POLLIN, 0});
    for (auto& connection : connections) polled.push_back({connection.fd, POLLIN, 0});
    // The timeout brings the loop round each second even when nothing arrives, so a silent
    // connection still meets the key deadline below.
    if (::poll(polled.data(), polled.size(), 1000) < 0) continue;
    if (polled[0].revents) break;

    if (polled[1].revents & POLLIN) {
      int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0 && connections.size() >= kMaxConnections) {
        ::close(fd);
      } else if (fd >= 0) {
        connections.emplace_back(fd);
      }
    }

    // Entry i belongs to connection i - 2, after the wake and listening entries. A connection
    // accepted above has no entry until the next round, and closed ones are only marked with -1
    // here, since erasing them now would shift the indexes.
    for (size_t i = 2; i < polled.size(); ++i) {
      if (!polled[i].revents) continue;
      Connection& connection = connections[i - 2];
      ssize_t got = ::recv(connection.fd, buffer, sizeof buffer, 0);
      bool keep = got > 0;
      if (keep) connection.decoder.Append(buffer, static_cast<size_t>(got));
      std::string key, record;
      ShowRecord show;
      // One read may hold several messages or part of one: a hello and a show that arrive together
      // are both handled in this loop.
      while (keep) {
        auto result = connection.decoder.Next(&key, &show, &record);
        if (result == FrameDecoder::Result::kNeedMore) break;
        if (result == FrameDecoder::Result::kHello && !connection.admitted) {
          connection.admitted = KeysEqual(key, key_);
          keep = connection.admitted && SendAck(connection.fd);
        } else if (result == FrameDecoder::Result::kShow && connection.admitted) {
          // The answer goes out after the handler has had every piece, so a slow handler keeps the
          // sender waiting.
          for (const auto& r : ToTextLinkRecords(show)) handler_(r, sizeof r);
          keep = SendAck(connection.fd);
        } else if (result == FrameDecoder::Result::kRecord && connection.admitted) {
          // The record and its data, in one buffer of record.size() bytes.
          handler_(*reinterpret_cast<const tagTEXT_LINK_RECORD*>(record.data()), record.size());
          keep = SendAck(connection.fd);
        } else {
          keep = false;  // a bad message, a second hello, or text before the key
        }
      }
      if (!keep) {
        ::close(connection.fd);
        connection.fd = -1;
      }
    }
    auto now = std::chrono::steady_clock::now();
    for (auto& connection : connections) {
      if (connection.fd >= 0 && !connection.admitted && now - connection.opened > kKeyDeadline) {
        ::close(connection.fd);
        connection.fd = -1;
      }
    }
    std::erase_if(connections, [](const Connection& c) { return c.fd < 0; });
  }
  for (auto& connection : connections) ::close(connection.fd);
}

}  // namespace portlink
