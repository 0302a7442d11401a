#pragma once
// The main window of a program that lives in the notification area
// (RemoteGate, Collector, Notifier, Unpacker): a frame that is never shown,
// found by its title, with window timers and, when the desktop has a tray,
// a notification-area icon.

#include <QSystemTrayIcon>
#include <QWidget>
#include <string_view>

#include "platform/shell/window_endpoint.h"
#include "platform/shell/window_timers.h"

namespace shell {

class CHiddenFrame : public QWidget {
 public:
  explicit CHiddenFrame(std::string_view title);

  // False when the title could not be registered (another copy holds it).
  bool IsRegistered() const { return endpoint_.IsValid(); }

  win::UINT SetTimer(win::UINT id, win::UINT periodMs) { return timers_.SetTimer(id, periodMs); }
  bool KillTimer(win::UINT id) { return timers_.KillTimer(id); }

  // The notification-area icon; nullptr when the desktop has no tray
  // (always so when headless).
  QSystemTrayIcon* trayIcon() const { return tray_; }

 protected:
  // A message from another program; the default is DefWindowProc.
  virtual win::LRESULT OnMessage(const win::Message& message);
  virtual void OnTimer(win::UINT id);
  // Closing the frame (WM_CLOSE, the tray menu's Exit) ends the program.
  void closeEvent(QCloseEvent* event) override;

 private:
  WindowEndpoint endpoint_;
  WindowTimers timers_;
  QSystemTrayIcon* tray_ = nullptr;
};

}  // namespace shell
