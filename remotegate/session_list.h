#pragma once
// The sessions of one port, guarded by one lock: adds from the accept thread,
// removals from ending sessions, sends to all from other threads.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace rgate {

class CClientSock;

// What every logged-in session of one address may do: a request that needs
// a right is served only when each of them holds it, so that no client
// borrows another's login.
struct AddressRights {
  bool loggedIn = false;  // one session of the address at least is logged in
  bool control = false;   // each holds the control right
  bool admin = false;     // each is of the administrator level
  bool setup = false;     // each holds the setup and the remote-login rights
};

// How many sessions a port takes. Sessions without a login have caps of
// their own, below the others: when a new connection finds them full, the
// oldest session without a login of its address, or of the address that
// holds the most of them, is ended to make room, so that slow or silent
// clients cannot keep logged-in users or other addresses out.
struct ListenerLimits {
  size_t sessionsPerPort = 256;
  size_t sessionsPerAddress = 256;
  size_t unloggedPerPort = 64;
  size_t unloggedPerAddress = 16;
};

class CSessionList {
 public:
  // How long a push to many sessions waits for one whose send buffer is
  // full before that session is dropped.
  static constexpr int kPushStallMs = 100;

  CSessionList() = default;
  virtual ~CSessionList();
  CSessionList(const CSessionList&) = delete;
  CSessionList& operator=(const CSessionList&) = delete;

  void Add(std::unique_ptr<CClientSock> session);
  // Removes the session and deletes it; false when it was not in the list
  // (a stop took it out first).
  bool RemoveSession(CClientSock* session);
  // True when a session with an open socket handed out this key.
  bool HasSession(uint32_t key);
  // ", "-separated peer addresses, at most `size` characters; the count.
  int GetPeerList(std::string& text, size_t size);
  // Sends to every session whose class mask holds all bits of `mask`
  // (mask 0 or below: every session); true when one send succeeded.
  bool SendToAll(const void* data, int length, int16_t mask);
  bool SendToAddress(const std::string& address, const void* data, int length);
  // Sends to the logged-in sessions from `address` that registered for
  // event notices themselves.
  bool SendToEventClients(const std::string& address, const void* data, int length);
  // Sends to every session that `accept` takes (called under the lock).
  bool SendWhere(const std::function<bool(CClientSock&)>& accept, const void* data, int length);
  AddressRights CommonRights(const std::string& address);
  // Stops and deletes every session.
  void StopAll();
  // Whether a new session from `address` fits the limits, after ending the
  // sessions without a login that must make room for it. Sessions already
  // ending do not count.
  bool Admit(const std::string& address, const ListenerLimits& limits);

  size_t Count();

 private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<CClientSock>> sessions_;
};

}  // namespace rgate
