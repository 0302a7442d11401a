/*
 * Runs timers and window messages on one thread: each pass sleeps in the endpoint until the
 * nearest due time, then fires what has come due.
 */
#include "remotegate/frame_loop.h"

#include <algorithm>

#include "platform/win/winmsg.h"

namespace rgate {

void CFrameLoop::SetTimer(int id, std::chrono::milliseconds period) {
  // Removing the old timer first keeps an id in the list once and restarts its period.
  KillTimer(id);
  timers_.push_back({id, period, Clock::now() + period});
}

void CFrameLoop::KillTimer(int id) {
  std::erase_if(timers_, [id](const Timer& t) { return t.id == id; });
}

bool CFrameLoop::HasTimer(int id) const {
  return std::any_of(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.id == id; });
}

void CFrameLoop::Run(win::Endpoint& endpoint, const TimerHandler& onTimer) {
  constexpr auto kLongestWait = std::chrono::milliseconds(100);
  while (!quit_) {
    auto now = Clock::now();
    auto wake = now + kLongestWait;
    for (const Timer& t : timers_) wake = std::min(wake, t.due);
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(wake - now);
    endpoint.WaitAndDispatch(static_cast<int>(std::max<long long>(0, wait.count())));
    // Handlers may arm and kill timers: collect the due ones first.
    now = Clock::now();
    std::vector<int> due;
    for (Timer& t : timers_) {
      if (t.due > now) continue;
      due.push_back(t.id);
      // Counted from now, so missed periods are dropped: a 50 ms timer due at 100 but seen at 230
      // fires once, then at 280.
      t.due = now + t.period;
    }
    // An earlier handler in this pass may have killed a later timer or asked to quit, hence the
    // second look.
    for (int id : due)
      if (!quit_ && HasTimer(id)) onTimer(id);
  }
}

}  // namespace rgate
