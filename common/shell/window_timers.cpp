/*
 * Runs numbered timers over one QTimer each, in two ways. An ordinary timer is a repeating QTimer;
 * one allowed to be late is single-shot, aimed at its latest time and pulled forward when the
 * event loop is about to wait and its tick is already due. Entries stay in the map after a kill,
 * so the set flag, not the entry, tells whether a number runs.
 */
#include "common/shell/window_timers.h"

#include <QAbstractEventDispatcher>

#include <algorithm>

namespace shell {

namespace {
constexpr win::UINT kShortestPeriodMs = 10;
}

WindowTimers::WindowTimers(QObject* owner, Handler onTimer)
    : owner_(owner), onTimer_(std::move(onTimer)) {}

WindowTimers::~WindowTimers() {
  // The connection's context is the owner, which may outlive this object, so the hook must be cut
  // by hand.
  QObject::disconnect(beforeWaiting_);
  // A QTimer that the owner has already deleted reads as null through QPointer.
  for (auto& [id, entry] : timers_) delete entry.timer.data();
}

win::UINT WindowTimers::SetTimer(win::UINT id, win::UINT periodMs, win::UINT lateMs) {
  Entry& entry = timers_[id];
  if (!entry.timer) {
    entry.timer = new QTimer(owner_);
    QObject::connect(entry.timer, &QTimer::timeout, owner_, [this, id] { Tick(id); });
  }
  // The upper bound is the largest int, the type QTimer::start takes.
  const win::UINT period = std::clamp<win::UINT>(periodMs, kShortestPeriodMs, 0x7FFFFFFF);
  entry.set = true;
  entry.period = std::chrono::milliseconds(period);
  // Lateness stays below the period: 500 ms late on a 100 ms period becomes 99.
  entry.late = std::chrono::milliseconds(std::min(lateMs, period - 1));
  if (entry.late.count() == 0) {
    entry.timer->setSingleShot(false);
    entry.timer->start(static_cast<int>(period));
    return id;
  }
  entry.timer->setSingleShot(true);
  entry.due = Clock::now() + entry.period;
  ArmLatest(entry);
  // The first late timer installs the hook, and it serves all later ones.
  if (!beforeWaiting_) {
    if (auto* dispatcher = QAbstractEventDispatcher::instance(owner_->thread()))
      beforeWaiting_ = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock,
                                        owner_, [this] { TickDueBeforeWaiting(); });
  }
  return id;
}

void WindowTimers::Tick(win::UINT id) {
  auto it = timers_.find(id);
  if (it == timers_.end() || !it->second.set) return;
  Entry& entry = it->second;
  if (entry.late.count() > 0) {
    // The next tick one period after this one was due; ticks missed
    // meanwhile are not made up.
    const Clock::time_point now = Clock::now();
    entry.due += entry.period;
    // With a period of 100, a tick due at 1000 but served at 1250 is next due at 1350.
    if (entry.due <= now) entry.due = now + entry.period;
    ArmLatest(entry);
  }
  // Called after rearming, so a handler that kills or resets its own timer has the last word.
  onTimer_(id);
}

void WindowTimers::ArmLatest(Entry& entry) {
  // Rounded up so as not to fire early; a moment already past gives a wait of 0.
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(entry.due + entry.late -
                                                                 Clock::now());
  entry.timer->start(static_cast<int>(std::max<int64_t>(0, wait.count())));
}

void WindowTimers::TickDueBeforeWaiting() {
  const Clock::time_point now = Clock::now();
  for (auto& [id, entry] : timers_)
    if (entry.set && entry.late.count() > 0 && entry.timer && entry.timer->isActive() &&
        now >= entry.due)
      entry.timer->start(0);  // ticks in this wake, before the thread waits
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
  Entry& entry = timers_.at(id);
  if (!entry.timer || entry.timer->isActive()) return true;
  if (entry.late.count() == 0) {
    entry.timer->start();
  } else {
    entry.due = Clock::now() + entry.period;
    ArmLatest(entry);
  }
  return true;
}

}  // namespace shell
