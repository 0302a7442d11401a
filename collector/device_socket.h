#pragma once
// The network devices' links, on POSIX sockets served by the owner
// thread's Qt event loop:
//   CDeviceSocket    a UDP device: datagrams on the record's Port; the
//                    reply goes to the address and port of the last sender
//   CDeviceListener  a TCP device: listens on the record's Port and serves
//                    one connection at a time, a new one replacing the old
// When the record's Address is set only that peer is taken (others are
// logged and dropped); without it each new peer is logged.

#include <netinet/in.h>

#include <QSocketNotifier>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace collector {

using NetworkReceiver = std::function<void(size_t tableIndex, const uint8_t* data, size_t size)>;

// The peer filter of a record's Address; an empty address takes anyone.
class PeerFilter {
 public:
  // False when the address is set but not an IPv4 address.
  bool Set(const std::string& address);
  bool Takes(const sockaddr_in& peer) const;
  bool Restricted() const { return allowed_.has_value(); }

 private:
  std::optional<in_addr_t> allowed_;
};

std::string PeerText(const sockaddr_in& peer);

class CDeviceSocket {
 public:
  CDeviceSocket() = default;
  CDeviceSocket(const CDeviceSocket&) = delete;
  CDeviceSocket& operator=(const CDeviceSocket&) = delete;
  ~CDeviceSocket() { Close(); }

  // Binds the UDP port (0: any free one); false with the reason in `error`.
  bool Create(size_t tableIndex, int port, const std::string& address, NetworkReceiver receiver,
              std::string& error);
  // Sends to the last sender taken; false when none sent yet or it fails.
  bool Reply(const uint8_t* data, size_t size);
  void Close();
  int LocalPort() const;

 private:
  void OnReadable();

  int fd_ = -1;
  size_t tableIndex_ = 0;
  PeerFilter filter_;
  NetworkReceiver receiver_;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::optional<sockaddr_in> lastSender_;
};

class CDeviceListener {
 public:
  CDeviceListener() = default;
  CDeviceListener(const CDeviceListener&) = delete;
  CDeviceListener& operator=(const CDeviceListener&) = delete;
  ~CDeviceListener() { Close(); }

  // Listens on the TCP port (0: any free one) with a backlog of 5.
  bool Create(size_t tableIndex, int port, const std::string& address, NetworkReceiver receiver,
              std::string& error);
  // Sends on the connection served; false without one.
  bool Reply(const uint8_t* data, size_t size);
  // Ends the connection served.
  void CloseConnections();
  void Close();
  int LocalPort() const;
  bool Connected() const { return connection_ >= 0; }

 private:
  void OnAccept();
  void OnConnectionReadable();

  int fd_ = -1;
  int connection_ = -1;
  size_t tableIndex_ = 0;
  PeerFilter filter_;
  NetworkReceiver receiver_;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::unique_ptr<QSocketNotifier> connectionNotifier_;
};

}  // namespace collector
