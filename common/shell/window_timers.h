#pragma once
// Window timers: SetTimer and KillTimer by number on a window. Each timer
// calls the window's timer handler with its number on the window's thread,
// every period, until it is killed. Setting a number that runs restarts it
// with the new period, as on Windows; ticks that the loop could not serve in
// time are not queued up. A timer may be held: it stays set, and wakes
// nobody until it is resumed (for a timer whose ticks would find nothing to
// do for a while).

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <functional>
#include <map>

#include "platform/win/winmsg.h"

namespace shell {

class WindowTimers {
 public:
  using Handler = std::function<void(win::UINT id)>;

  // The timers live as children of `owner` and end with it.
  WindowTimers(QObject* owner, Handler onTimer);
  ~WindowTimers();
  WindowTimers(const WindowTimers&) = delete;
  WindowTimers& operator=(const WindowTimers&) = delete;

  // Starts (or restarts) timer `id`; a period of 0 becomes 10 ms, the
  // shortest Windows allows. Its ticks may come up to `lateMs` after their
  // time (less than the period; 0: an ordinary timer). Gives the id.
  win::UINT SetTimer(win::UINT id, win::UINT periodMs, win::UINT lateMs = 0);
  // False when no such timer runs.
  bool KillTimer(win::UINT id);
  // True while timer `id` is set, held or not.
  bool IsRunning(win::UINT id) const;
  // A set timer stops ticking but stays set; false when it is not set.
  bool HoldTimer(win::UINT id);
  // A held timer ticks again with its period, the first tick one period
  // from now; a ticking one goes on as it was. False when it is not set.
  bool ResumeTimer(win::UINT id);

 private:
  using Clock = std::chrono::steady_clock;

  struct Entry {
    QPointer<QTimer> timer;  // kept once made: a timer set again reuses it
    bool set = false;
    // A timer let run late: its period, how late it may be, when its next
    // tick falls due; its QTimer fires once, at the latest time. Held, any
    // timer's QTimer is stopped.
    std::chrono::milliseconds period{0}, late{0};
    Clock::time_point due;
  };

  void Tick(win::UINT id);
  void ArmLatest(Entry& entry);
  // Before the thread waits: the late timers whose tick is due tick now.
  void TickDueBeforeWaiting();

  QObject* owner_;
  Handler onTimer_;
  std::map<win::UINT, Entry> timers_;
  QMetaObject::Connection beforeWaiting_;
};

}  // namespace shell
