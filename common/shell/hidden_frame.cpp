/*
 * Gives a never-shown window its tray icon, tray menu and closing behaviour. The constructor
 * decides once whether there is a tray; the tray methods then test that pointer and do nothing
 * without it.
 */
#include "common/shell/hidden_frame.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

#include "common/shell/headless.h"

namespace shell {

CHiddenFrame::CHiddenFrame(std::string_view title) : CShellWindow(title) {
  if (!IsHeadless() && QSystemTrayIcon::isSystemTrayAvailable()) tray_ = new QSystemTrayIcon(this);
}

void CHiddenFrame::ShowTrayWithExit() {
  if (tray_ == nullptr) return;
  // QSystemTrayIcon does not take ownership of its context menu, so the frame is made its parent
  // and deletes it.
  auto* menu = new QMenu(this);
  QObject::connect(menu->addAction("E&xit"), &QAction::triggered, this, [this] { close(); });
  tray_->setContextMenu(menu);
  tray_->show();
}

void CHiddenFrame::SetTrayState(const QIcon& icon, const QString& tip) {
  if (tray_ == nullptr) return;
  tray_->setIcon(icon);
  tray_->setToolTip(tip);
}

QIcon CHiddenFrame::DotIcon(const QColor& colour) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(colour);
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(2, 2, 12, 12);
  return QIcon(pixmap);
}

void CHiddenFrame::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  // A refused close leaves the program running. An accepted one ends the event loop explicitly,
  // because the window was never visible for Qt to notice it going.
  if (event->isAccepted()) QCoreApplication::quit();
}

}  // namespace shell
