/*
 * Passes messages addressed to the frame and its timer ticks to two virtual handlers that derived
 * classes may override, and makes an accepted close end the program.
 */
#include "platform/shell/hidden_frame.h"

#include <QCloseEvent>
#include <QCoreApplication>

#include "platform/shell/headless.h"

namespace shell {

CHiddenFrame::CHiddenFrame(std::string_view title)
    : endpoint_(this, title, [this](const win::Message& m) { return OnMessage(m); }),
      timers_(this, [this](win::UINT id) { OnTimer(id); }) {
  // The frame is the icon's parent, so Qt deletes the icon with it.
  if (!IsHeadless() && QSystemTrayIcon::isSystemTrayAvailable()) tray_ = new QSystemTrayIcon(this);
}

win::LRESULT CHiddenFrame::OnMessage(const win::Message& message) {
  return DefWindowProc(this, message);
}

void CHiddenFrame::OnTimer(win::UINT) {}

void CHiddenFrame::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  if (event->isAccepted()) QCoreApplication::quit();
}

}  // namespace shell
