#pragma once
// A session: one accepted connection served on its own thread by its port's
// parser. A session has one owner: while it is in its listener's list the
// list owns it; a session whose thread ends removes and deletes itself, and a
// session taken out of the list by a stop is deleted by the stopper once its
// thread has ended.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "remotegate/socket_base.h"

namespace rgate {

class CProtocolParser;
class CSessionList;

class CClientSock : public CSocketBase {
 public:
  explicit CClientSock(CSessionList* owner = nullptr, uint16_t classMask = 0);
  ~CClientSock() override;

  void Attach(int fd) { AttachHandle(fd); }
  // Starts the session thread (once).
  void Start();
  // Asks the thread to end and waits up to `limitMs` for it. False when it
  // did not end in time (it then keeps the object alive and is detached).
  bool Stop(int limitMs = 10000);
  void Close() { Shutdown(); }
  void Disconnect() { Close(); }

  // One read-and-handle step, waiting a second at most for the client's
  // bytes; 0 ends the session.
  virtual int Process();
  virtual void OnStarted() {}

  bool IsStopping() const { return stop_.load(); }
  void RequestStop() { stop_ = true; }
  uint16_t ClassMask() const { return classMask_; }

  // A time limit for the whole session, counted from now; 0 for none.
  void SetTimeLimit(uint32_t ms);
  // Ends the session when nothing was received for `ms`; 0 for never.
  void SetIdleTimeout(uint32_t ms) { idleTimeoutMs_ = ms; }
  // True once the time limit or the idle time-out has run out.
  bool HasExpired() const;

  // Whether the client has logged in; the listener makes room among the
  // sessions without a login first. Set by the session's parser.
  bool IsLoggedIn() const { return loggedIn_.load(); }
  void SetLoggedIn(bool on) { loggedIn_ = on; }
  // The rights field of the session's login; empty without one.
  std::string Rights() const {
    std::lock_guard lock(rightsMutex_);
    return rights_;
  }
  void SetRights(std::string rights) {
    std::lock_guard lock(rightsMutex_);
    rights_ = std::move(rights);
  }
  // Whether the client registered for event notices ("EN") on this session.
  bool WantsEvents() const { return wantsEvents_.load(); }
  void SetWantsEvents(bool on) { wantsEvents_ = on; }

  // The session's key for the live-stream port: a random non-zero value
  // handed out in the hello reply. GetSessionKey(true) draws a fresh key
  // (each hello gets its own); GetSessionKey(false) returns the key handed
  // out last, or 0 when there is none.
  uint32_t GetSessionKey(bool report);
  void ForgetSessionKey() { key_ = 0; }

  CProtocolParser* Parser() { return parser_.get(); }
  // Cuts the tie to the list, for a session left running past a stop.
  void Orphan() { owner_ = nullptr; }

 protected:
  // The port's parser, made on the first step.
  virtual std::unique_ptr<CProtocolParser> CreateParser();

 private:
  void Run();
  int Step();
  // Hands the session to its list; true when that deleted it.
  bool OnEnded();

  std::atomic<CSessionList*> owner_;
  uint16_t classMask_;
  std::unique_ptr<CProtocolParser> parser_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<uint32_t> key_{0};
  std::atomic<uint32_t> timeLimitMs_{0};
  std::atomic<uint64_t> timeLimitStart_{0};
  std::atomic<uint32_t> idleTimeoutMs_{0};
  std::atomic<bool> loggedIn_{false};
  std::atomic<bool> wantsEvents_{false};
  mutable std::mutex rightsMutex_;
  std::string rights_;

  std::mutex endMutex_;
  std::condition_variable endCv_;
  bool ended_ = false;
};

}  // namespace rgate
