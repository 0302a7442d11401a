#pragma once
// The playback program's login: the user store of the suite (machine-wide
// when AllUser is non-zero), the name compared exactly, the password without
// regard to letter case (dvr::config::CheckLogin), and the skinned dialog
// (background 63, ID field 64, password field 65, buttons 66 OK,
// 67 keyboard, 68 cancel). A failed attempt shows its message and keeps the
// dialog open.

#include <QDialog>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/config/user_store.h"

class QLineEdit;

namespace replay {

// The skin text of an attempt; 0 when it logs in.
struct ReplayLoginOutcome {
  int text = 0;
  std::optional<std::string> record;
};
// Texts: 10 empty ID, 11 empty password, 12 ID longer than 10, 13 password
// of 11 or more, 14 wrong password, 63 unknown user.
ReplayLoginOutcome CheckReplayLogin(const dvr::config::UserStore& store, std::string_view id,
                                    std::string_view password);

// The store the program reads (AllUser of halvane.dat).
dvr::config::UserStore ReplayUserStore();
// The record of the first account of exactly that name.
std::optional<std::string> FindUserRecord(std::string_view name);

class CReplayLoginDlg : public QDialog {
 public:
  explicit CReplayLoginDlg(QWidget* parent);
  QLineEdit& idEdit() const { return *idEdit_; }
  QLineEdit& passwordEdit() const { return *passwordEdit_; }
  const std::optional<std::string>& record() const { return record_; }
  void accept() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int ButtonAt(QPoint point) const;
  QLineEdit* idEdit_;
  QLineEdit* passwordEdit_;
  int pressed_ = 0;
  std::optional<std::string> record_;
};

// Runs the dialog; the record of the user logged in, nullopt when cancelled.
// Headless nobody can type: no login. Tests set a runner in its place.
using ReplayLoginRunner = std::function<std::optional<std::string>(CReplayLoginDlg& dialog)>;
std::optional<std::string> RunReplayLogin(QWidget* parent);
void SetReplayLoginRunner(ReplayLoginRunner runner);

}  // namespace replay
