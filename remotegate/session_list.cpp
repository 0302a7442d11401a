#include "remotegate/session_list.h"

#include <algorithm>

#include "remotegate/client_sock.h"

namespace rgate {

CSessionList::~CSessionList() { StopAll(); }

void CSessionList::Add(std::unique_ptr<CClientSock> session) {
  std::lock_guard lock(mutex_);
  sessions_.push_back(std::move(session));
}

bool CSessionList::RemoveSession(CClientSock* session) {
  std::unique_ptr<CClientSock> removed;
  {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(sessions_.begin(), sessions_.end(),
                           [session](const auto& s) { return s.get() == session; });
    if (it == sessions_.end()) return false;
    removed = std::move(*it);
    sessions_.erase(it);
  }
  return true;  // `removed` deletes the session here, outside the lock
}

bool CSessionList::HasSession(uint32_t key) {
  if (key == 0) return false;
  std::lock_guard lock(mutex_);
  return std::any_of(sessions_.begin(), sessions_.end(), [key](const auto& s) {
    return s->IsOpen() && s->GetSessionKey(false) == key;
  });
}

int CSessionList::GetPeerList(std::string& text, size_t size) {
  std::lock_guard lock(mutex_);
  text.clear();
  int count = 0;
  for (const auto& s : sessions_) {
    if (!s->IsOpen()) continue;
    std::string peer = s->GetPeerAddress();
    if (peer.empty()) continue;
    std::string piece = (count ? ", " : "") + peer;
    if (text.size() + piece.size() > size) break;
    text += piece;
    ++count;
  }
  return count;
}

bool CSessionList::SendToAll(const void* data, int length, int16_t mask) {
  std::lock_guard lock(mutex_);
  bool any = false;
  for (const auto& s : sessions_) {
    if (mask > 0 && (s->ClassMask() & mask) != static_cast<uint16_t>(mask)) continue;
    if (s->SendAll(data, length, kPushStallMs) > 0) any = true;
  }
  return any;
}

bool CSessionList::SendToAddress(const std::string& address, const void* data, int length) {
  std::lock_guard lock(mutex_);
  bool any = false;
  for (const auto& s : sessions_)
    if (s->GetPeerAddress() == address && s->SendAll(data, length, kPushStallMs) > 0) any = true;
  return any;
}

void CSessionList::StopAll() {
  std::vector<std::unique_ptr<CClientSock>> taken;
  {
    std::lock_guard lock(mutex_);
    taken.swap(sessions_);
  }
  for (auto& s : taken) s->RequestStop();
  for (auto& s : taken) {
    // A thread that does not end in time keeps its object: it is left to
    // finish on its own rather than deleted under it.
    if (!s->Stop()) {
      s->Orphan();
      (void)s.release();
    }
  }
}

size_t CSessionList::Count() {
  std::lock_guard lock(mutex_);
  return sessions_.size();
}

size_t CSessionList::CountFrom(const std::string& address) {
  std::lock_guard lock(mutex_);
  return static_cast<size_t>(std::count_if(sessions_.begin(), sessions_.end(), [&](const auto& s) {
    return s->GetPeerAddress() == address;
  }));
}

}  // namespace rgate
