/*
 * Keeps the registered addresses in one vector, guarded by a mutex that each public method holds
 * for its whole run. A walk takes a snapshot with Ids, calls Begin for each id, looks for the
 * answer with IsAcknowledged and finishes with EndWalk. The lock is free between these calls, so
 * Register and Acknowledge can come from other threads in the middle of a walk. Aged entries go
 * when Register or Begin comes across them; no timer removes them.
 */
#include "remotegate/event_registry.h"

#include <algorithm>
#include <chrono>

namespace rgate {
namespace {

int64_t SteadySeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

CEventRegistry::CEventRegistry(Clock clock) : clock_(clock ? std::move(clock) : SteadySeconds) {}

bool CEventRegistry::IsAliveLocked(const Entry& entry, int64_t now) const {
  // An entry registered at second 1000 is alive at 1120 and aged out at 1121.
  return now - entry.registeredAt < kLifetimeSeconds;
}

void CEventRegistry::RemoveLocked(size_t position) {
  // Without this reset the current id would outlive its entry.
  if (entries_[position].id == currentId_) currentId_ = 0;
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position));
}

void CEventRegistry::Register(const std::string& address, uint32_t first, uint32_t second,
                              uint32_t third) {
  std::lock_guard lock(mutex_);
  const int64_t now = clock_();
  bool found = false;
  for (size_t i = 0; i < entries_.size();) {
    Entry& entry = entries_[i];
    if (entry.address == address) {
      entry.values[0] = first;
      entry.values[1] = second;
      entry.values[2] = third;
      // A refresh also withdraws an acknowledgement already given, even while the entry is being
      // served.
      entry.acknowledged = false;
      entry.registeredAt = now;
      found = true;
    } else if (!IsAliveLocked(entry, now)) {
      RemoveLocked(i);
      // The erase moved the next entry into position i, so the index must stay or that entry would
      // be skipped.
      continue;
    }
    ++i;
  }
  if (found) return;
  Entry entry;
  // Ids start at 1, which leaves 0 free for "none". RemoveAll does not restart the count, so ids
  // from an old snapshot match nothing later.
  entry.id = nextId_++;
  entry.address = address;
  entry.values[0] = first;
  entry.values[1] = second;
  entry.values[2] = third;
  entry.registeredAt = now;
  entries_.push_back(std::move(entry));
}

bool CEventRegistry::Acknowledge(const std::string& address) {
  std::lock_guard lock(mutex_);
  if (currentId_ == 0) return false;
  for (Entry& entry : entries_)
    if (entry.id == currentId_) {
      if (entry.address != address) return false;
      entry.acknowledged = true;
      return true;
    }
  return false;
}

std::vector<uint64_t> CEventRegistry::Ids() const {
  std::lock_guard lock(mutex_);
  std::vector<uint64_t> ids;
  for (const Entry& entry : entries_) ids.push_back(entry.id);
  return ids;
}

std::optional<std::string> CEventRegistry::Begin(uint64_t id) {
  std::lock_guard lock(mutex_);
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [id](const Entry& e) { return e.id == id; });
  if (it == entries_.end()) return std::nullopt;
  if (!IsAliveLocked(*it, clock_())) {
    RemoveLocked(static_cast<size_t>(it - entries_.begin()));
    return std::nullopt;
  }
  it->acknowledged = false;
  currentId_ = id;
  return it->address;
}

bool CEventRegistry::IsAcknowledged(uint64_t id) const {
  std::lock_guard lock(mutex_);
  for (const Entry& entry : entries_)
    if (entry.id == id) return entry.acknowledged;
  return false;
}

void CEventRegistry::EndWalk() {
  std::lock_guard lock(mutex_);
  currentId_ = 0;
}

std::vector<CEventRegistry::Entry> CEventRegistry::Entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

void CEventRegistry::RemoveAll() {
  std::lock_guard lock(mutex_);
  entries_.clear();
  currentId_ = 0;
}

}  // namespace rgate
