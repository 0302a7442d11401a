#pragma once
// CLiveStreamServer: the live-stream port (NETPORT9). Up to 30 clients that
// hold the session key of a hello on the main port send it 26-byte live
// requests and get the same frames and statuses as the main port's live
// stream, as fast as their links drain.
//
// Threads: one accept thread; a few workers that wait on one epoll set and
// serve the connections' events (each connection armed one-shot, so one
// worker at a time serves it, under its lock); one ticker that serves the
// idle connections when a new frame was published, or every 100 ms, and
// sleeps on the feed's frame notice while nothing new comes. Stop wakes and
// joins every thread before any connection is closed or freed.

#include <array>
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "remotegate/live_key_guard.h"
#include "remotegate/live_stream_context.h"
#include "remotegate/live_stream_handler.h"

namespace rgate {

class CLiveTickets;

struct LiveStreamOptions {
  int port = 0;  // 0: any free port
  std::string bindAddress = "0.0.0.0";
  std::filesystem::path configFile;  // for [PREVENTIP]
  int maxPerAddress = 64;
  int modemSpeed = 0;
  int workers = 0;  // 0: twice the processors and 2, at most one a connection
};

class CLiveStreamServer {
 public:
  static constexpr int kConnections = 30;
  static constexpr uint64_t kIdleWakeMs = 100;

  explicit CLiveStreamServer(CLiveTickets& tickets);
  ~CLiveStreamServer();
  CLiveStreamServer(const CLiveStreamServer&) = delete;
  CLiveStreamServer& operator=(const CLiveStreamServer&) = delete;

  // False with the reason in Failure().
  bool Start(const LiveStreamOptions& options);
  void Stop();
  bool IsRunning() const { return running_; }
  int Port() const { return port_; }
  const std::string& Failure() const { return failure_; }
  int ConnectionCount() const { return inUse_.load(); }

 private:
  void AcceptLoop();
  void WorkerLoop();
  void TickerLoop();
  void Admit(int fd, const std::string& peer);
  int CountFrom(const std::string& peer);
  void Serve(int slot, uint32_t generation, uint32_t events);
  // Sends what the socket takes, running a pass whenever a piece is done
  // and few wait; false when the connection must close.
  bool Drive(tagSTREAM_CONTEXT& context);
  void Arm(int slot, tagSTREAM_CONTEXT& context);
  void Close(tagSTREAM_CONTEXT& context);
  // Under the context's lock.
  void SetIdle(tagSTREAM_CONTEXT& context, bool idle);

  CLiveTickets& tickets_;
  CLiveKeyGuard keyGuard_;
  LiveStreamOptions options_;
  std::array<tagSTREAM_CONTEXT, kConnections> pool_;
  std::atomic<int> inUse_{0};
  std::atomic<int> idleCount_{0};  // connections waiting for a new frame
  int listenFd_ = -1;
  int epollFd_ = -1;
  int stopFd_ = -1;  // an eventfd: readable once the server stops
  int port_ = 0;
  std::atomic<bool> running_{false};
  std::atomic<bool> stopping_{false};
  std::atomic<bool> tickerOnFeed_{false};  // the ticker waits on the feed's notice
  std::string failure_;
  std::thread acceptThread_;
  std::thread tickerThread_;
  std::vector<std::thread> workers_;
};

}  // namespace rgate
