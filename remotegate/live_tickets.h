#pragma once
// The live tickets: for each client that got a hello on the main port, its
// session key, time limit and the cameras it may watch. The live-stream port
// admits a connection only with the key of a ticket.

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>

namespace rgate {

struct tagLIVE_TICKET {
  uint32_t sessionKey = 0;  // 0: a free entry
  uint32_t timeLimitMs = 0;  // 0: none
  uint8_t cameraFlags[32] = {};
  // Steady-clock milliseconds after which the ticket is void (0: none), so
  // that reconnecting to the live port does not restart a user's time limit.
  uint64_t deadlineMs = 0;
  // The dotted address of the client that got the hello: the live-stream
  // port serves the key to that address only.
  char peerAddress[16] = {};
};

class CLiveTickets {
 public:
  static constexpr size_t kCount = 100;

  // Stores the ticket of its key, replacing the key's old one; false when
  // every entry is taken.
  bool Enter(const tagLIVE_TICKET& ticket);
  // Frees the key's entry (logout, a new hello, the end of the session).
  void Remove(uint32_t key);
  std::optional<tagLIVE_TICKET> Find(uint32_t key) const;

 private:
  mutable std::mutex mutex_;
  std::array<tagLIVE_TICKET, kCount> tickets_{};
};

}  // namespace rgate
