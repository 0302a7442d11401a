#pragma once
// CSystemTray: the backup program's entry in the notification area. A
// double click shows the main window; a right click offers the one-item
// menu "Exit(&X)", which goes to the window's exit question. Without a
// notification area (headless) there is no entry, and the program is
// reached only while its window is shown.

#include <QSystemTrayIcon>
#include <functional>

namespace archiver {

class CSystemTray {
 public:
  CSystemTray(QWidget* owner, const QString& tip, std::function<void()> show, std::function<void()> exit);
  ~CSystemTray();
  CSystemTray(const CSystemTray&) = delete;
  CSystemTray& operator=(const CSystemTray&) = delete;

  // True while the entry exists.
  bool enabled() const { return icon_ != nullptr && icon_->isVisible(); }

 private:
  QSystemTrayIcon* icon_ = nullptr;
};

}  // namespace archiver
