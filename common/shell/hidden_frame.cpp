#include "common/shell/hidden_frame.h"

#include <QCloseEvent>
#include <QCoreApplication>

#include "common/shell/headless.h"

namespace shell {

CHiddenFrame::CHiddenFrame(std::string_view title) : CShellWindow(title) {
  if (!IsHeadless() && QSystemTrayIcon::isSystemTrayAvailable()) tray_ = new QSystemTrayIcon(this);
}

void CHiddenFrame::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  if (event->isAccepted()) QCoreApplication::quit();
}

}  // namespace shell
