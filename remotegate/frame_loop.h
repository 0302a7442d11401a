#pragma once
// The main frame's message loop: the window's messages and its timers, run
// on the thread that made the window, until asked to quit.

#include <atomic>
#include <chrono>
#include <functional>
#include <vector>

namespace win {
class Endpoint;
}

namespace rgate {

class CFrameLoop {
 public:
  using Clock = std::chrono::steady_clock;
  using TimerHandler = std::function<void(int id)>;

  // Arms (or re-arms) a repeating timer; loop thread only.
  void SetTimer(int id, std::chrono::milliseconds period);
  void KillTimer(int id);
  bool HasTimer(int id) const;

  // Dispatches the endpoint's messages and fires due timers until Quit.
  void Run(win::Endpoint& endpoint, const TimerHandler& onTimer);
  // Ends Run within a tenth of a second; any thread, and signal handlers.
  void Quit() { quit_ = true; }

 private:
  struct Timer {
    int id;
    std::chrono::milliseconds period;
    Clock::time_point due;
  };
  std::vector<Timer> timers_;
  std::atomic<bool> quit_{false};
};

}  // namespace rgate
