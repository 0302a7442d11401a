/*
 * Owns the sessions of a port and answers lookups, broadcasts, rights questions and admissions by
 * walking one vector under one mutex. Sessions are appended as they come, so the vector runs from
 * oldest to newest, and admission relies on that order when it picks whom to end. A session leaves
 * through RemoveSession or StopAll, and whichever takes it out of the vector first owns it.
 */
#include "remotegate/session_list.h"

#include <algorithm>
#include <map>

#include "common/config/user_account.h"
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
    // The separator counts toward the limit, and a piece that does not fit ends the list instead
    // of being cut. With size 20, two 8-character peers take 8 + 10 = 18, so a third is left out
    // and the count is 2.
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
    // For mask 6 a class mask of 2 leaves 2, not 6, and is skipped, while 7 passes.
    if (mask > 0 && (s->ClassMask() & mask) != static_cast<uint16_t>(mask)) continue;
    // The lock is held during the send so that RemoveSession cannot delete the session meanwhile;
    // a stalled client therefore also delays the other users of the list.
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

bool CSessionList::SendToEventClients(const std::string& address, const void* data,
                                      int length) {
  return SendWhere(
      [&address](CClientSock& s) {
        return s.IsLoggedIn() && s.WantsEvents() && s.GetPeerAddress() == address;
      },
      data, length);
}

bool CSessionList::SendWhere(const std::function<bool(CClientSock&)>& accept, const void* data,
                             int length) {
  // `accept` must not call back into this list, since the mutex is already held and is not
  // recursive.
  std::lock_guard lock(mutex_);
  bool any = false;
  for (const auto& s : sessions_)
    if (accept(*s) && s->SendAll(data, length, kPushStallMs) > 0) any = true;
  return any;
}

AddressRights CSessionList::CommonRights(const std::string& address) {
  std::lock_guard lock(mutex_);
  // The three rights start true and are only ever cleared, so one session without a right takes it
  // from the whole address.
  AddressRights common{false, true, true, true};
  for (const auto& s : sessions_) {
    if (s->IsStopping() || !s->IsLoggedIn() || s->GetPeerAddress() != address) continue;
    const dvr::config::UserRights rights = dvr::config::ParseRights(s->Rights());
    common.loggedIn = true;
    common.control = common.control && rights.rights[dvr::config::POS_CONTROL];
    common.admin = common.admin && rights.level == dvr::config::LEVEL_ADMIN;
    common.setup = common.setup && rights.rights[dvr::config::POS_SETUP] &&
                   rights.rights[dvr::config::POS_REMOTE];
  }
  // With no logged-in session the start values would still grant all three rights, so a fresh
  // all-false result replaces them.
  if (!common.loggedIn) return AddressRights{};
  return common;
}

void CSessionList::StopAll() {
  std::vector<std::unique_ptr<CClientSock>> taken;
  {
    // Only the swap needs the lock. A session that ends meanwhile finds itself gone from the list,
    // and RemoveSession returns false.
    std::lock_guard lock(mutex_);
    taken.swap(sessions_);
  }
  // All are asked to stop before the first is waited for, so they wind down side by side.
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

bool CSessionList::Admit(const std::string& address, const ListenerLimits& limits) {
  std::lock_guard lock(mutex_);
  size_t onPort = 0;
  size_t fromAddress = 0;
  size_t unloggedOnPort = 0;
  std::map<std::string, size_t> unlogged;  // per address
  for (const auto& s : sessions_) {
    if (s->IsStopping()) continue;
    const std::string peer = s->GetPeerAddress();
    ++onPort;
    if (peer == address) ++fromAddress;
    if (!s->IsLoggedIn()) {
      ++unlogged[peer];
      ++unloggedOnPort;
    }
  }
  if (onPort >= limits.sessionsPerPort || fromAddress >= limits.sessionsPerAddress) return false;

  // Ends the oldest session without a login from `peer`; false when none.
  auto endOldest = [&](const std::string& peer) {
    for (const auto& s : sessions_) {
      if (s->IsStopping() || s->IsLoggedIn() || s->GetPeerAddress() != peer) continue;
      s->RequestStop();
      s->Shutdown();
      // The ended session stays in the vector until it is removed, so the counts are lowered by
      // hand; the loops below would not end without it.
      --unlogged[peer];
      --unloggedOnPort;
      return true;
    }
    return false;
  };
  // With the default cap of 16, an address holding 16 sessions without a login loses its oldest
  // one and the new one is let in.
  while (unlogged[address] >= limits.unloggedPerAddress)
    if (!endOldest(address)) return false;
  while (unloggedOnPort >= limits.unloggedPerPort) {
    // On a tie max_element yields the first address in the map's sort order.
    const auto busiest = std::max_element(
        unlogged.begin(), unlogged.end(),
        [](const auto& a, const auto& b) { return a.second < b.second; });
    if (busiest == unlogged.end() || !endOldest(busiest->first)) return false;
  }
  return true;
}

size_t CSessionList::Count() {
  std::lock_guard lock(mutex_);
  return sessions_.size();
}

}  // namespace rgate
