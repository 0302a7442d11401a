#pragma once
// The clients registered for event notices: each registration ("EN" with
// operation 1) is kept by the client's address and lives 120 seconds after
// its last refresh. The notice sender walks the entries one at a time; the
// entry it serves is the current one, which an "EM" from its address
// acknowledges. Entries are kept by id, so an entry removed during a walk
// can never be reached through a stale handle. Ages are counted on a
// monotonic clock (injected by the tests).

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace rgate {

class CEventRegistry {
 public:
  // Seconds on a clock that never goes back.
  using Clock = std::function<int64_t()>;
  static constexpr int64_t kLifetimeSeconds = 121;  // removed at this age

  struct Entry {
    uint64_t id = 0;
    std::string address;
    uint32_t values[3] = {};
    int64_t registeredAt = 0;
    bool acknowledged = false;
  };

  explicit CEventRegistry(Clock clock = {});

  // Registers or refreshes `address`; on the way removes the other entries
  // that have aged out.
  void Register(const std::string& address, uint32_t first, uint32_t second, uint32_t third);
  // Sets the current entry's flag when its address is `address`; false when
  // there is no current entry or it belongs to another address.
  bool Acknowledge(const std::string& address);

  // The ids of the entries, in registration order.
  std::vector<uint64_t> Ids() const;
  // Makes the entry current with a cleared flag and gives its address; an
  // entry that has aged out is removed instead (nullopt, as for an unknown id).
  std::optional<std::string> Begin(uint64_t id);
  bool IsAcknowledged(uint64_t id) const;
  // No entry is current any more.
  void EndWalk();

  std::vector<Entry> Entries() const;
  void RemoveAll();

 private:
  bool IsAliveLocked(const Entry& entry, int64_t now) const;
  void RemoveLocked(size_t position);

  Clock clock_;
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
  uint64_t nextId_ = 1;
  uint64_t currentId_ = 0;  // 0: none
};

}  // namespace rgate
