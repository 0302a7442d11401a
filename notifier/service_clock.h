#pragma once
// The time the notifier's workers run by: the steady clock, or a test's.

#include <chrono>
#include <cstdint>
#include <thread>

namespace notifier {

class IServiceClock {
 public:
  virtual ~IServiceClock() = default;
  virtual uint64_t NowMs() = 0;
  virtual void SleepMs(uint32_t ms) = 0;
};

class CSteadyServiceClock : public IServiceClock {
 public:
  uint64_t NowMs() override {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
  }
  void SleepMs(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

}  // namespace notifier
