/*
 * Keeps, for each address, its failures by account and its undecided attempts, and refuses it once
 * their sum reaches the policy's limit. BeginAttempt reserves a place; RecordFailure turns it into
 * a failure and RecordSuccess gives it back. Forget and CountLocked expect the caller to hold the
 * mutex.
 */
#include "remotegate/login_guard.h"

#include <algorithm>

namespace rgate {

void CLoginGuard::Forget(Clock::time_point now) {
  // Addresses whose last attempt has aged out go, so the table stays small;
  // an attempt never decided (its session failed) goes with them.
  std::erase_if(addresses_,
                [&](const auto& item) { return now - item.second.last > policy_.window; });
}

int CLoginGuard::CountLocked(const std::string& address) const {
  auto it = addresses_.find(address);
  return it == addresses_.end() ? 0 : it->second.total + it->second.inFlight;
}

bool CLoginGuard::BeginAttempt(const std::string& address) {
  std::lock_guard lock(mutex_);
  const auto now = Clock::now();
  Forget(now);
  // Returns before last is updated, so retrying while refused does not prolong the lockout.
  if (CountLocked(address) >= policy_.failuresPerAddress) return false;
  AddressState& state = addresses_[address];
  ++state.inFlight;
  state.last = now;
  return true;
}

bool CLoginGuard::IsLockedOut(const std::string& address) {
  std::lock_guard lock(mutex_);
  Forget(Clock::now());
  return CountLocked(address) >= policy_.failuresPerAddress;
}

int CLoginGuard::Count(const std::string& address) {
  std::lock_guard lock(mutex_);
  Forget(Clock::now());
  return CountLocked(address);
}

std::chrono::milliseconds CLoginGuard::RecordFailure(const std::string& address,
                                                     const std::string& account) {
  std::lock_guard lock(mutex_);
  const auto now = Clock::now();
  Forget(now);
  AddressState& state = addresses_[address];
  // The attempt may have aged out meanwhile, so the count can already be 0 here.
  if (state.inFlight > 0) --state.inFlight;
  ++state.failures[account];
  ++state.total;
  state.last = now;
  auto delay = policy_.firstDelay;
  // With the default policy, failures 1 to 5 give 500, 1000, 2000, 4000 and 8000 ms, and later
  // ones stay at 8000.
  for (int i = 1; i < state.total && delay < policy_.maxDelay; ++i) delay *= 2;
  return std::min(delay, policy_.maxDelay);
}

void CLoginGuard::RecordSuccess(const std::string& address, const std::string& account) {
  std::lock_guard lock(mutex_);
  Forget(Clock::now());
  auto it = addresses_.find(address);
  if (it == addresses_.end()) return;
  AddressState& state = it->second;
  if (state.inFlight > 0) --state.inFlight;
  if (auto failed = state.failures.find(account); failed != state.failures.end()) {
    // With 3 failures on this account and 2 on another, total drops from 5 to 2.
    state.total -= failed->second;
    state.failures.erase(failed);
  }
  if (state.total == 0 && state.inFlight == 0) addresses_.erase(it);
}

}  // namespace rgate
