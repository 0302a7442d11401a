#pragma once
// The main window of a program that lives in the notification area
// (RemoteGate, Collector, Notifier, Unpacker): a frame that is never shown,
// found by its title, with window timers and, when the desktop has a tray,
// a notification-area icon. Closing it (WM_CLOSE, the tray menu's Exit)
// ends the program.

#include <QSystemTrayIcon>
#include <QWidget>
#include <string_view>

#include "common/shell/shell_window.h"

namespace shell {

class CHiddenFrame : public CShellWindow<QWidget> {
 public:
  explicit CHiddenFrame(std::string_view title);

  // The notification-area icon; nullptr when the desktop has no tray
  // (always so when headless).
  QSystemTrayIcon* trayIcon() const { return tray_; }

  // Shows the notification-area icon with a menu holding "E&xit", which
  // closes the frame (nothing without a tray).
  void ShowTrayWithExit();
  // Puts the icon and its tip up (nothing without a tray).
  void SetTrayState(const QIcon& icon, const QString& tip);
  // A round dot of the colour on a clear 16 x 16 square: the tray's icons.
  static QIcon DotIcon(const QColor& colour);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QSystemTrayIcon* tray_ = nullptr;
};

}  // namespace shell
