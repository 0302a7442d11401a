#include "common/gatekeep/dialog/gatekeep_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

#include "common/config/config_file.h"
#include "common/config/system_section.h"
#include "common/gatekeep/gatekeep_login.h"

namespace dvr::gatekeep {
namespace {

const char* TextOf(dvr::config::LoginText text) {
  switch (text) {
    case dvr::config::TEXT_EMPTY_ID: return "Enter the user ID.";
    case dvr::config::TEXT_EMPTY_PASSWORD: return "Enter the password.";
    case dvr::config::TEXT_ID_TOO_LONG: return "The user ID is too long.";
    case dvr::config::TEXT_PASSWORD_TOO_LONG: return "The password is too long.";
    default: return "";
  }
}

}  // namespace

CGatekeepEx::CGatekeepEx(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Login");
  auto* form = new QFormLayout(this);
  id_ = new QLineEdit(this);
  password_ = new QLineEdit(this);
  password_->setEchoMode(QLineEdit::Password);
  id_->setMaxLength(int(dvr::config::kMaxLoginLength) + 1);
  password_->setMaxLength(int(dvr::config::kMaxLoginLength) + 1);
  message_ = new QLabel(this);
  form->addRow("User ID", id_);
  form->addRow("Password", password_);
  form->addRow(message_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  form->addRow(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOk(); });
  QObject::connect(buttons, &QDialogButtonBox::rejected, this, [this] {
    result_ = kLoginCancelled;
    reject();
  });
}

void CGatekeepEx::OnOk() {
  const auto store = dvr::config::UserStore::ForAllUser(dvr::config::ReadAllUser(dvr::config::ConfigFile()));
  const GatekeepStep step = CheckGatekeepLogin(store, id_->text().toStdString(),
                                               password_->text().toStdString(), &info_);
  if (!step.result) {
    message_->setText(TextOf(step.text));
    return;
  }
  result_ = *step.result;
  accept();
}

int CGatekeepEx::DoModal(USERINFO* info) {
  result_ = kLoginCancelled;
  info_ = USERINFO{};
  exec();
  if (result_ == kLoginAccepted && info) *info = info_;
  return result_;
}

}  // namespace dvr::gatekeep
