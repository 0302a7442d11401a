#pragma once
// The administrator login START asks for when accounts exist: only a
// level-0 account passes (name exact, password without regard to case).

#include <QDialog>

#include "common/config/user_store.h"

class QLineEdit;

namespace setup {

class CAdminLoginDlg : public QDialog {
 public:
  CAdminLoginDlg(const dvr::config::UserStore& store, QWidget* parent = nullptr);

  // OK: a message and the dialog stays for empty or too long input; a
  // refused login says so and ends the dialog rejected.
  void accept() override;

 private:
  const dvr::config::UserStore& store_;
  QLineEdit* name_;
  QLineEdit* password_;
};

// Runs the dialog; true when an administrator logged in.
bool RunAdminLogin(const dvr::config::UserStore& store, QWidget* parent);

}  // namespace setup
