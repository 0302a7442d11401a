#include "common/shell/window_timers.h"

#include <algorithm>

namespace shell {

namespace {
constexpr win::UINT kShortestPeriodMs = 10;
}

WindowTimers::WindowTimers(QObject* owner, Handler onTimer)
    : owner_(owner), onTimer_(std::move(onTimer)) {}

WindowTimers::~WindowTimers() {
  for (auto& [id, entry] : timers_) delete entry.timer.data();
}

win::UINT WindowTimers::SetTimer(win::UINT id, win::UINT periodMs) {
  Entry& entry = timers_[id];
  if (!entry.timer) {
    entry.timer = new QTimer(owner_);
    QObject::connect(entry.timer, &QTimer::timeout, owner_, [this, id] {
      if (IsRunning(id)) onTimer_(id);
    });
  }
  entry.set = true;
  entry.timer->start(
      static_cast<int>(std::clamp<win::UINT>(periodMs, kShortestPeriodMs, 0x7FFFFFFF)));
  return id;
}

bool WindowTimers::KillTimer(win::UINT id) {
  auto it = timers_.find(id);
  if (it == timers_.end() || !it->second.set) return false;
  // Stopped, not deleted: it may be inside its own tick, and the window
  // sets most of its timers again soon.
  if (QTimer* timer = it->second.timer) timer->stop();
  it->second.set = false;
  return true;
}

bool WindowTimers::IsRunning(win::UINT id) const {
  auto it = timers_.find(id);
  return it != timers_.end() && it->second.set;
}

bool WindowTimers::HoldTimer(win::UINT id) {
  if (!IsRunning(id)) return false;
  if (QTimer* timer = timers_.at(id).timer) timer->stop();
  return true;
}

bool WindowTimers::ResumeTimer(win::UINT id) {
  if (!IsRunning(id)) return false;
  QTimer* timer = timers_.at(id).timer;
  if (timer != nullptr && !timer->isActive()) timer->start();
  return true;
}

}  // namespace shell
