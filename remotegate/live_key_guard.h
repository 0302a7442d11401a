#pragma once
// The live-stream port's guard against guessed session keys: an address
// that sent 5 wrong keys within a minute is refused for a minute.

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace rgate {

class CLiveKeyGuard {
 public:
  static constexpr int kFailures = 5;
  static constexpr uint64_t kWindowMs = 60000;
  static constexpr uint64_t kLockMs = 60000;

  bool IsRefused(const std::string& address, uint64_t nowMs);
  void RecordFailure(const std::string& address, uint64_t nowMs);

 private:
  struct Record {
    std::deque<uint64_t> failures;
    uint64_t lockedUntilMs = 0;
  };
  void Prune(uint64_t nowMs);

  std::mutex mutex_;
  std::unordered_map<std::string, Record> records_;
};

}  // namespace rgate
