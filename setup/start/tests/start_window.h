#pragma once
// START's dialog driven through its widgets (named by their control ids),
// the modal login answered by a timer, and the message boxes kept.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

#include <string>
#include <vector>

#include "common/shell/tests/qt_test_app.h"
#include "platform/win/message_box.h"
#include "setup/start/admin_login_dlg.h"
#include "setup/start/start_dlg.h"

namespace setup::testing {

template <typename W>
W* Control(QWidget& dialog, int id) {
  W* widget = dialog.findChild<W*>(QString::number(id));
  EXPECT_NE(widget, nullptr) << id;
  return widget;
}

inline void Type(QWidget& dialog, int id, const char* text) {
  Control<QLineEdit>(dialog, id)->setText(QString::fromUtf8(text));
}

inline void FillAdministrator(QWidget& dialog, const char* name, const char* password) {
  Type(dialog, 1000, name);
  Type(dialog, 1001, password);
  Type(dialog, 1002, password);
}

// The next administrator login is answered with these, and OK.
inline void AnswerLogin(const char* name, const char* password) {
  QTimer::singleShot(0, [name, password] {
    auto* login = dynamic_cast<CAdminLoginDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(login, nullptr);
    Type(*login, 1010, name);
    Type(*login, 1012, password);
    login->accept();
  });
}

class StartWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shell::testing::App();
    win::SetMessageBoxPresenter([this](std::string_view text, std::string_view, win::UINT) {
      shown_.emplace_back(text);
      return std::optional<int>(win::IDOK);
    });
  }
  void TearDown() override { win::SetMessageBoxPresenter({}); }
  dvr::config::UserStore Users() const { return dvr::config::UserStore(win::Hive::CurrentUser); }

  std::vector<std::string> shown_;
};

}  // namespace setup::testing
