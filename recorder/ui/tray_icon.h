#pragma once
// CTrayIcon: the recorder's notification-area icon (shown while the
// settings program runs) on QSystemTrayIcon. The tip holds at most 63
// characters (a longer one is cut); Notify without a tip clears it. A
// click on the icon calls the owner's callback with the callback message.
// Without a notification area the icon keeps its values and shows nothing.
//
// User-interface thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QIcon>

class QSystemTrayIcon;

namespace recorder {

class CTrayIcon {
 public:
  static constexpr size_t kTipLength = 63;
  using Callback = std::function<void(unsigned message)>;

  CTrayIcon();
  ~CTrayIcon();
  CTrayIcon(const CTrayIcon&) = delete;
  CTrayIcon& operator=(const CTrayIcon&) = delete;

  // Stores the values and adds the icon.
  void Create(Callback owner, unsigned id, unsigned message, const QIcon& icon,
              const std::string& tip);
  // Changes message, icon and tip (nullopt clears the tip).
  void Notify(unsigned message, const QIcon& icon, std::optional<std::string> tip);
  void Remove();

  bool added() const { return added_; }
  const std::string& tip() const { return tip_; }
  unsigned id() const { return id_; }

 private:
  void SetTip(std::optional<std::string> tip);

  Callback owner_;
  unsigned id_ = 0;
  unsigned message_ = 0;
  std::string tip_;
  bool added_ = false;
  std::unique_ptr<QSystemTrayIcon> icon_;
};

}  // namespace recorder
