#pragma once
// START's dialog: the administrator account (and the visitor's settings),
// and in full mode the board and ports pages. OK checks everything first and
// only then writes the accounts and the keys.

#include <QDialog>

#include "common/config/user_store.h"
#include "setup/start/account_input.h"

class QLineEdit;
class QTabWidget;

namespace setup {

class CBoardPage;
class CPortsPage;

enum class StartMode { kFull, kAccountsOnly };

class CStartDlg : public QDialog {
 public:
  CStartDlg(StartMode mode, dvr::config::UserStore store, QWidget* parent = nullptr);

  // When accounts exist, the administrator login; false when it was not
  // passed (the dialog must then not be shown: nothing is written).
  bool LogIn();

  void accept() override;  // OK
  // Cancel: closes when accounts exist, except in the accounts-only mode;
  // without accounts it asks for them and stays.
  void reject() override;

  AccountInput Accounts() const;
  CBoardPage* boardPage() const { return board_; }
  CPortsPage* portsPage() const { return ports_; }
  QTabWidget* tabs() const { return tabs_; }

 private:
  bool Save();

  StartMode mode_;
  dvr::config::UserStore store_;
  QLineEdit* name_;
  QLineEdit* password_;
  QLineEdit* confirmation_;
  QLineEdit* visitorName_;
  QLineEdit* visitorPassword_;
  QTabWidget* tabs_ = nullptr;
  CBoardPage* board_ = nullptr;
  CPortsPage* ports_ = nullptr;
};

}  // namespace setup
