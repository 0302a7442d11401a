/*
 * Puts an icon with a menu into the notification area and forwards its clicks to the two
 * callbacks. Icon and menu are Qt children of the owner, which deletes them, so the owner must
 * outlive this object.
 */
#include "archiver/app/system_tray.h"

#include <QMenu>
#include <QStyle>
#include <QWidget>

namespace archiver {

CSystemTray::CSystemTray(QWidget* owner, const QString& tip, std::function<void()> show,
                         std::function<void()> exit) {
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
  icon_ = new QSystemTrayIcon(owner->style()->standardIcon(QStyle::SP_DriveHDIcon), owner);
  icon_->setToolTip(tip);
  auto* menu = new QMenu(owner);
  QObject::connect(menu->addAction("Exit(&X)"), &QAction::triggered, owner, std::move(exit));
  icon_->setContextMenu(menu);
  QObject::connect(icon_, &QSystemTrayIcon::activated, owner,
                   [show = std::move(show)](QSystemTrayIcon::ActivationReason reason) {
                     if (reason == QSystemTrayIcon::DoubleClick) show();
                   });
  icon_->show();
}

CSystemTray::~CSystemTray() {
  // Null when the constructor found no notification area and returned early.
  if (icon_) icon_->hide();
}

}  // namespace archiver
