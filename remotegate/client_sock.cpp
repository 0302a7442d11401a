#include "remotegate/client_sock.h"

#include <sys/random.h>

#include <chrono>
#include <new>

#include "remotegate/protocol_parser.h"
#include "remotegate/session_list.h"
#include "remotegate/steady_ms.h"

namespace rgate {

CClientSock::CClientSock(CSessionList* owner, uint16_t classMask)
    : owner_(owner), classMask_(classMask) {}

CClientSock::~CClientSock() {
  if (thread_.joinable()) {
    if (thread_.get_id() == std::this_thread::get_id())
      thread_.detach();
    else
      thread_.join();
  }
}

void CClientSock::Start() {
  if (thread_.joinable()) return;
  stop_ = false;
  // The new thread waits for this lock, so that it cannot end (and delete
  // the session) before thread_ is assigned.
  std::lock_guard lock(endMutex_);
  thread_ = std::thread(&CClientSock::Run, this);
}

bool CClientSock::Stop(int limitMs) {
  stop_ = true;
  Shutdown();
  if (!thread_.joinable()) return true;
  std::unique_lock lock(endMutex_);
  if (!endCv_.wait_for(lock, std::chrono::milliseconds(limitMs), [this] { return ended_; })) {
    return false;
  }
  lock.unlock();
  thread_.join();
  return true;
}

void CClientSock::SetTimeLimit(uint32_t ms) {
  timeLimitMs_ = ms;
  timeLimitStart_ = SteadyMs();
}

bool CClientSock::HasExpired() const {
  const uint64_t now = SteadyMs();
  if (timeLimitMs_ != 0 && now - timeLimitStart_ > timeLimitMs_) return true;
  const uint64_t lastReceive = LastReceiveMs();
  return idleTimeoutMs_ != 0 && now > lastReceive && now - lastReceive > idleTimeoutMs_;
}

uint32_t CClientSock::GetSessionKey(bool report) {
  if (!report) return key_.load();
  uint32_t key = 0;
  // The key is the live-stream port's only credential: it comes from the
  // kernel's random source, never from a guessable counter or handle.
  while (key == 0) {
    if (::getrandom(&key, sizeof key, 0) != static_cast<ssize_t>(sizeof key)) key = 0;
  }
  key_ = key;
  return key;
}

std::unique_ptr<CProtocolParser> CClientSock::CreateParser() {
  return std::make_unique<CProtocolParser>();
}

int CClientSock::Process() {
  if (!parser_) parser_ = CreateParser();
  return parser_->ReadStep(*this);
}

int CClientSock::Step() {
  // A session that cannot get the memory it asks for ends alone; the
  // server and the other sessions go on.
  try {
    return Process();
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

void CClientSock::Run() {
  { std::lock_guard started(endMutex_); }
  if (IsOpen() && !stop_) {
    while (true) {
      if (HasExpired() || !IsConnected()) break;
      // A step waits for the client's bytes itself (a second at most), so
      // the next request is taken at once, without a pause between steps.
      if (Step() == 0) break;
      if (stop_) break;
    }
  }
  stop_ = true;
  Shutdown();
  if (OnEnded()) return;  // deleted: touch nothing
  std::lock_guard lock(endMutex_);
  ended_ = true;
  endCv_.notify_all();
}

bool CClientSock::OnEnded() {
  ForgetSessionKey();
  CSessionList* owner = owner_.load();
  return owner && owner->RemoveSession(this);
}

}  // namespace rgate
