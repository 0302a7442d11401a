#pragma once
// Window timers: SetTimer and KillTimer by number on a window. Each timer
// calls the window's timer handler with its number on the window's thread,
// every period, until it is killed. Setting a number that runs restarts it
// with the new period, as on Windows; ticks that the loop could not serve in
// time are not queued up.

#include <QObject>
#include <QPointer>
#include <QTimer>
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
  // shortest Windows allows. Gives the id.
  win::UINT SetTimer(win::UINT id, win::UINT periodMs);
  // False when no such timer runs.
  bool KillTimer(win::UINT id);
  bool IsRunning(win::UINT id) const;

 private:
  QObject* owner_;
  Handler onTimer_;
  std::map<win::UINT, QPointer<QTimer>> timers_;
};

}  // namespace shell
