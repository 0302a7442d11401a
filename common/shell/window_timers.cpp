#include "common/shell/window_timers.h"

#include <algorithm>

namespace shell {

namespace {
constexpr win::UINT kShortestPeriodMs = 10;
}

WindowTimers::WindowTimers(QObject* owner, Handler onTimer)
    : owner_(owner), onTimer_(std::move(onTimer)) {}

WindowTimers::~WindowTimers() {
  for (auto& [id, timer] : timers_) delete timer.data();
}

win::UINT WindowTimers::SetTimer(win::UINT id, win::UINT periodMs) {
  QPointer<QTimer>& timer = timers_[id];
  if (!timer) {
    timer = new QTimer(owner_);
    QObject::connect(timer, &QTimer::timeout, owner_, [this, id] {
      if (IsRunning(id)) onTimer_(id);
    });
  }
  timer->start(static_cast<int>(std::clamp<win::UINT>(periodMs, kShortestPeriodMs, 0x7FFFFFFF)));
  return id;
}

bool WindowTimers::KillTimer(win::UINT id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return false;
  it->second->stop();
  it->second->deleteLater();  // may be inside its own tick
  timers_.erase(it);
  return true;
}

bool WindowTimers::IsRunning(win::UINT id) const { return timers_.count(id) != 0; }

}  // namespace shell
