#pragma once
// Accepts the connections of one port on its own thread and makes a session
// of the port's kind for each, after the blocked-address test and the limits
// on sessions per port and per address.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "remotegate/session_list.h"

namespace rgate {

class CClientSock;

class CListener : public CSessionList {
 public:
  // Makes the session of this listener's kind for an accepted descriptor.
  using SessionFactory = std::function<std::unique_ptr<CClientSock>(CSessionList& owner)>;
  // Told the listening state: 1 listening, 0 not (bind failure or stop).
  using StateCallback = std::function<void(int kind, int listening)>;

  CListener() = default;
  ~CListener() override;

  // How long the accept thread waits when the process is out of
  // descriptors or memory before it tries again.
  static constexpr std::chrono::milliseconds kResourcePause{100};

  // Listens on `port` of every local address (`bindAddress` for tests);
  // false when the socket cannot be bound (Failure() says why). Port 0
  // takes a free port.
  bool Start(int port, int kind, SessionFactory factory, StateCallback onState,
             std::filesystem::path configFile, ListenerLimits limits = {},
             const std::string& bindAddress = "0.0.0.0");
  void Stop();

  bool IsRunning() const { return running_; }
  int Port() const { return port_; }
  // Why the last start failed, as "bind: Address already in use".
  const std::string& Failure() const { return failure_; }

 private:
  void AcceptLoop();

  int kind_ = 0;
  int port_ = 0;
  int listenFd_ = -1;
  std::atomic<bool> running_{false};
  std::thread thread_;
  SessionFactory factory_;
  StateCallback onState_;
  std::filesystem::path configFile_;
  ListenerLimits limits_;
  std::string failure_;
};

}  // namespace rgate
