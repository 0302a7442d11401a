// The gatekeeper's dialog: typed in, its answers.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "common/config/user_password.h"
#include "common/config/user_store.h"
#include "common/gatekeep/dialog/gatekeep_dialog.h"
#include "common/gatekeep/gatekeep_login.h"
#include "common/shell/tests/qt_test_app.h"
#include "platform/win/tests/temp_root.h"

namespace dvr::gatekeep {
namespace {

// Types into the dialog once it runs and presses a button.
int Answer(CGatekeepEx& dialog, const QString& id, const QString& password,
           QDialogButtonBox::StandardButton button, USERINFO* info, QString* message = nullptr) {
  // The timer is started before DoModal blocks and fires inside its event loop. The captured
  // references stay valid because DoModal returns only after the click has ended the dialog.
  QTimer::singleShot(0, &dialog, [&] {
    // The edits come in the order the constructor made them: ID, then password.
    const auto edits = dialog.findChildren<QLineEdit*>();
    edits.at(0)->setText(id);
    edits.at(1)->setText(password);
    dialog.findChild<QDialogButtonBox*>()->button(button)->click();
    // A case that keeps the dialog open must pass `message`; otherwise nothing presses Cancel and
    // DoModal does not return.
    if (message && dialog.isVisible()) {
      for (QLabel* l : dialog.findChildren<QLabel*>())
        if (!l->text().isEmpty() && l->text() != "User ID" && l->text() != "Password") *message = l->text();
      dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    }
  });
  return dialog.DoModal(info);
}

// One dialog serves all four calls, so each also shows that DoModal starts from a fresh result.
TEST(GatekeepDialog, AcceptsRetriesCancelsAndKeepsOpenOnATypingFault) {
  shell::testing::App();
  TempRoot root("gatekeep");
  dvr::config::UserStore users(win::Hive::CurrentUser);
  // The two adjacent literals join into one field: eight digits of rights, then the camera mask
  // 00000005.
  ASSERT_TRUE(users.WriteTable({"clerk," + dvr::config::ScramblePassword("pw") + ",01001001" "00000005,0"}, 0));
  CGatekeepEx dialog;
  USERINFO info{};
  EXPECT_EQ(Answer(dialog, "clerk", "pw", QDialogButtonBox::Ok, &info), kLoginAccepted);
  EXPECT_STREQ(info.name, "clerk");
  EXPECT_TRUE(MayBackUp(info));
  USERINFO none{};
  EXPECT_EQ(Answer(dialog, "clerk", "bad", QDialogButtonBox::Ok, &none), kLoginRetry);
  EXPECT_EQ(Answer(dialog, "clerk", "pw", QDialogButtonBox::Cancel, &none), kLoginCancelled);
  EXPECT_FALSE(MayBackUp(none)) << "nothing filled unless accepted";
  QString message;
  // The empty ID gives no verdict; the cancelled result comes from the Cancel click in Answer.
  EXPECT_EQ(Answer(dialog, "", "pw", QDialogButtonBox::Ok, &none, &message), kLoginCancelled);
  EXPECT_EQ(message, "Enter the user ID.");
}

}  // namespace
}  // namespace dvr::gatekeep
