/*
 * Counts wrong keys for each address in a sliding window and refuses the address while its lock
 * time lies ahead; one mutex covers both public calls, and Prune relies on its caller holding it.
 */
#include "remotegate/live_key_guard.h"

namespace rgate {
namespace {
constexpr size_t kMaxAddresses = 4096;
}

bool CLiveKeyGuard::IsRefused(const std::string& address, uint64_t nowMs) {
  std::lock_guard lock(mutex_);
  auto it = records_.find(address);
  return it != records_.end() && it->second.lockedUntilMs > nowMs;
}

void CLiveKeyGuard::RecordFailure(const std::string& address, uint64_t nowMs) {
  std::lock_guard lock(mutex_);
  if (records_.size() >= kMaxAddresses) Prune(nowMs);
  Record& record = records_[address];
  record.failures.push_back(nowMs);
  // Failures at 0 and 60000 ms do not count together: the difference reaches kWindowMs, so the
  // older one is dropped.
  while (!record.failures.empty() && nowMs - record.failures.front() >= kWindowMs)
    record.failures.pop_front();
  if (static_cast<int>(record.failures.size()) >= kFailures) {
    record.lockedUntilMs = nowMs + kLockMs;
    record.failures.clear();
  }
}

void CLiveKeyGuard::Prune(uint64_t nowMs) {
  for (auto it = records_.begin(); it != records_.end();) {
    const Record& r = it->second;
    const bool stale = r.lockedUntilMs <= nowMs &&
                       (r.failures.empty() || nowMs - r.failures.back() >= kWindowMs);
    it = stale ? records_.erase(it) : std::next(it);
  }
}

}  // namespace rgate
