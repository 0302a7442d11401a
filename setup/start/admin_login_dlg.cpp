/*
 * Asks for a name and password and lets CheckAdminLogin judge them against the user store. Its
 * result decides what OK does: 0 shows an input message and keeps the dialog open, 1 accepts, and
 * any other value reports a refused login and rejects. RunAdminLogin reduces this to a bool.
 */
#include "setup/start/admin_login_dlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

#include "common/config/first_accounts.h"
#include "platform/win/message_box.h"
#include "setup/start/start_texts.h"

namespace setup {

namespace {

std::string_view InputText(dvr::config::LoginText text) {
  switch (text) {
    case dvr::config::TEXT_EMPTY_ID:
      return texts::kLoginEmptyName;
    case dvr::config::TEXT_EMPTY_PASSWORD:
      return texts::kLoginEmptyPassword;
    case dvr::config::TEXT_ID_TOO_LONG:
      return texts::kNameTooLong;
    default:
      return texts::kPasswordTooLong;
  }
}

}  // namespace

CAdminLoginDlg::CAdminLoginDlg(const dvr::config::UserStore& store, QWidget* parent)
    : QDialog(parent), store_(store) {
  setWindowTitle(QString::fromUtf8(texts::kLoginTitle.data(), texts::kLoginTitle.size()));
  auto* form = new QFormLayout(this);
  name_ = new QLineEdit(this);
  name_->setObjectName("1010");
  password_ = new QLineEdit(this);
  password_->setObjectName("1012");
  password_->setEchoMode(QLineEdit::Password);
  form->addRow(QString::fromUtf8("Użytkownik"), name_);
  form->addRow(QString::fromUtf8("Hasło"), password_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // accept() is virtual, so OK runs the login check below and not QDialog's plain accept.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addRow(buttons);
}

void CAdminLoginDlg::accept() {
  const std::string name = name_->text().toStdString();
  const std::string password = password_->text().toStdString();
  const dvr::config::LoginOutcome outcome = dvr::config::CheckAdminLogin(store_, name, password);
  if (outcome.result == 0) {
    win::MessageBox(InputText(outcome.text), texts::kLoginTitle);
    return;
  }
  if (outcome.result == 1) {
    // The base call is what closes the dialog; a plain accept() would run the check again without
    // end.
    QDialog::accept();
    return;
  }
  win::MessageBox(texts::kLoginFailed, texts::kLoginTitle);
  reject();
}

bool RunAdminLogin(const dvr::config::UserStore& store, QWidget* parent) {
  CAdminLoginDlg dialog(store, parent);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace setup
