/*
 * Collects the accounts and, in full mode, the board and port settings, and writes them when OK is
 * pressed. The caller runs LogIn before showing the dialog; from there OK leads through accept to
 * Save, and Cancel leads to reject. Save validates the accounts and the ports, then writes the
 * accounts, then the keys, and accept closes the dialog only if all of it succeeded. In
 * accounts-only mode tabs_, board_ and ports_ stay null, so code that uses the pages must look at
 * mode_ first.
 */
#include "setup/start/start_dlg.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/config/config_file.h"
#include "common/config/first_accounts.h"
#include "platform/win/message_box.h"
#include "setup/start/admin_login_dlg.h"
#include "setup/start/board_page.h"
#include "setup/start/ports_page.h"
#include "setup/start/start_texts.h"

namespace setup {

namespace {

QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QLineEdit* Field(QWidget* parent, QFormLayout* form, int id, const char* label, bool secret,
                 const std::string& text = {}) {
  auto* field = new QLineEdit(QString::fromStdString(text), parent);
  field->setObjectName(QString::number(id));
  if (secret) field->setEchoMode(QLineEdit::Password);
  form->addRow(QString::fromUtf8(label), field);
  return field;
}

void Say(std::string_view text) { win::MessageBox(text, "START"); }

}  // namespace

CStartDlg::CStartDlg(StartMode mode, dvr::config::UserStore store, QWidget* parent)
    : QDialog(parent), mode_(mode), store_(store) {
  setWindowTitle(Text(texts::kTitle));
  auto* layout = new QVBoxLayout(this);

  auto* account = new QGroupBox(QString::fromUtf8("Administrator"), this);
  account->setObjectName("1020");
  auto* form = new QFormLayout(account);
  name_ = Field(account, form, 1000, "Użytkownik", false);
  password_ = Field(account, form, 1001, "Hasło", true);
  confirmation_ = Field(account, form, 1002, "Potwierdź hasło", true);
  visitorName_ =
      Field(account, form, 1050, "Konto gościa", false, dvr::config::VisitorNameSetting());
  visitorPassword_ =
      Field(account, form, 1051, "Hasło gościa", true, dvr::config::VisitorPasswordSetting());
  layout->addWidget(account);

  if (mode_ == StartMode::kFull) {
    // The pages are filled once, here; a change made to the file while the dialog is open does not
    // show up in them.
    const dvr::config::ConfigFile file;
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("1027");
    board_ = new CBoardPage(tabs_);
    board_->Show(ReadBoardSettings(file));
    ports_ = new CPortsPage(tabs_);
    ports_->Show(ReadPortSettings(file));
    tabs_->addTab(board_, Text(texts::kBoardTab));
    tabs_->addTab(ports_, Text(texts::kPortsTab));
    layout->addWidget(tabs_);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // accept and reject are virtual, so these connections reach the overrides below.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  auto* about = new QAction(Text(texts::kAbout), this);
  connect(about, &QAction::triggered, this, [this] {
    QMessageBox::about(this, "START",
                       QString::fromUtf8("START: the administrator account, the capture board, "
                                         "the network ports and the watchdog of a new system."));
  });
  addAction(about);
  // Makes a right click list the dialog's own actions; without it the action added above would
  // have no menu to appear in.
  setContextMenuPolicy(Qt::ActionsContextMenu);
}

// The || skips the login when the store holds no users, since on a first run there is nobody to
// log in as.
bool CStartDlg::LogIn() { return !dvr::config::HasUsers(store_) || RunAdminLogin(store_, this); }

// The order must match the members of AccountInput. The texts are taken as typed, without
// trimming.
AccountInput CStartDlg::Accounts() const {
  return {name_->text().toStdString(), password_->text().toStdString(),
          confirmation_->text().toStdString(), visitorName_->text().toStdString(),
          visitorPassword_->text().toStdString()};
}

bool CStartDlg::Save() {
  const AccountInput input = Accounts();
  if (const std::string_view text = ValidateAdminInput(input); !text.empty()) {
    Say(text);
    return false;
  }
  // Filled in full mode alone. The write below dereferences it after the accounts-only return, so
  // that order must stay.
  std::optional<PortSettings> ports;
  if (mode_ == StartMode::kFull) {
    ports = ports_->Read();
    // Still ahead of the first write, so a refused port leaves the accounts untouched too.
    if (const std::string_view text = CheckPorts(ports->ports); !text.empty()) {
      Say(text);
      return false;
    }
  }
  const dvr::config::FirstAccounts accounts{input.name, input.password, input.visitorName,
                                            input.visitorPassword};
  // The accounts go first; if a key fails afterwards they stay written, and the dialog remains
  // open for another try.
  if (!dvr::config::CreateDefaultAccounts(store_, accounts)) {
    Say(texts::kWriteFailed);
    return false;
  }
  // Returns before the "saved" message and before the page pointers, which are null in this mode.
  if (mode_ == StartMode::kAccountsOnly) return true;
  const dvr::config::ConfigFile file;
  if (!WriteBoardKeys(file, board_->Read()) || !WritePortKeys(file, *ports)) {
    Say(texts::kWriteFailed);
    return false;
  }
  Say(texts::kSaved);
  return true;
}

void CStartDlg::accept() {
  if (Save()) QDialog::accept();
}

// Escape and the window's close button arrive here too, since QDialog routes them through reject.
// In accounts-only mode a successful OK is therefore what closes the dialog.
void CStartDlg::reject() {
  if (!dvr::config::HasUsers(store_)) {
    Say(texts::kNoAccount);
    return;
  }
  if (mode_ == StartMode::kFull) QDialog::reject();
}

}  // namespace setup
