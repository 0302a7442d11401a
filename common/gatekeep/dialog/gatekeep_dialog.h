#pragma once
// CGatekeepEx: the gatekeeper's login dialog. DoModal asks for a user ID
// and a password and checks them against the user store (AllUser of
// halvane.dat chooses it): 1 accepted (the USERINFO filled), 0 cancelled,
// 2 unknown user or wrong password (the caller decides on another try),
// -1 no account to check against. An empty or too long ID or password
// keeps the dialog open with a line saying so. Plain widgets for now; the
// skinned look (the caller's bitmap and rectangles) is still to come.

#include <QDialog>

#include "common/gatekeep/user_info.h"

class QLabel;
class QLineEdit;

namespace dvr::gatekeep {

class CGatekeepEx : public QDialog {
 public:
  explicit CGatekeepEx(QWidget* parent = nullptr);
  int DoModal(USERINFO* info);

 private:
  void OnOk();

  QLineEdit* id_ = nullptr;
  QLineEdit* password_ = nullptr;
  QLabel* message_ = nullptr;
  USERINFO info_{};
  int result_ = 0;
};

}  // namespace dvr::gatekeep
