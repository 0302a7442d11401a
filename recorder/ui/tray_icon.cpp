/*
 * Keeps the icon's values beside a QSystemTrayIcon that exists only between Create and Remove.
 * Notify before Create just stores the message and tip.
 */
#include "recorder/ui/tray_icon.h"

#include <QSystemTrayIcon>

namespace recorder {

CTrayIcon::CTrayIcon() = default;

CTrayIcon::~CTrayIcon() { Remove(); }

void CTrayIcon::SetTip(std::optional<std::string> tip) {
  tip_ = tip ? tip->substr(0, kTipLength) : std::string();
  if (icon_) icon_->setToolTip(QString::fromStdString(tip_));
}

void CTrayIcon::Create(Callback owner, unsigned id, unsigned message, const QIcon& icon,
                       const std::string& tip) {
  owner_ = std::move(owner);
  id_ = id;
  message_ = message;
  icon_ = std::make_unique<QSystemTrayIcon>(icon);
  // message_ is read at the click, not captured, so a message changed by Notify applies without
  // connecting again.
  QObject::connect(icon_.get(), &QSystemTrayIcon::activated, [this](auto) {
    if (owner_) owner_(message_);
  });
  // Follows the making of icon_, as SetTip passes the text on only to an existing icon.
  SetTip(tip);
  if (QSystemTrayIcon::isSystemTrayAvailable()) icon_->show();
  added_ = true;
}

void CTrayIcon::Notify(unsigned message, const QIcon& icon, std::optional<std::string> tip) {
  message_ = message;
  if (icon_) icon_->setIcon(icon);
  SetTip(std::move(tip));
}

void CTrayIcon::Remove() {
  if (icon_) icon_->hide();
  icon_.reset();
  added_ = false;
}

}  // namespace recorder
