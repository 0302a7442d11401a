#include "remotegate/login_guard.h"

#include <algorithm>

namespace rgate {

void CLoginGuard::Forget(Clock::time_point now) {
  // Addresses whose failures have aged out go, so the table stays small.
  std::erase_if(failures_, [&](const auto& item) { return now - item.second.last > policy_.window; });
}

bool CLoginGuard::IsLockedOut(const std::string& address) {
  std::lock_guard lock(mutex_);
  Forget(Clock::now());
  auto it = failures_.find(address);
  return it != failures_.end() && it->second.count >= policy_.failuresPerAddress;
}

std::chrono::milliseconds CLoginGuard::RecordFailure(const std::string& address) {
  std::lock_guard lock(mutex_);
  const auto now = Clock::now();
  Forget(now);
  Failures& entry = failures_[address];
  ++entry.count;
  entry.last = now;
  auto delay = policy_.firstDelay;
  for (int i = 1; i < entry.count && delay < policy_.maxDelay; ++i) delay *= 2;
  return std::min(delay, policy_.maxDelay);
}

void CLoginGuard::RecordSuccess(const std::string& address) {
  std::lock_guard lock(mutex_);
  failures_.erase(address);
}

}  // namespace rgate
