// The main window's Login and Exit buttons with the login dialog: log-in and
// log-off records, the keypad message through the window "DVR", the exit
// right asked of the user who logs in, and the exit in order.
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <fstream>
#include <functional>
#include <vector>

#include "common/config/config_file.h"
#include "common/config/user_store.h"
#include "platform/win/message_box.h"
#include "platform/win/paths.h"
#include "platform/win/winmsg.h"
#include "recorder/ui/login_dialog.h"
#include "recorder/skin_text.h"
#include "recorder/ui/recorder_dlg.h"
#include "recorder/recorder_messages.h"
#include "recorder/tests/dialog_driver.h"
#include "recorder/tests/recorder_fixture.h"

namespace recorder {
namespace {

using testing::TestBin;

constexpr int kExitButton = 23;
constexpr int kLoginButton = 150;

std::string EventLog() {
  std::ifstream in(win::ToNativePath("C:\\RecorderLog.dat"));
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class RecorderLogin : public testing::OperatorTest {
 protected:
  void SetUp() override {
    OperatorTest::SetUp();
    PrepareOperators(4);
  }
};

TEST_F(RecorderLogin, LoginButtonLogsInByKeypadAndLogsOff) {
  CRecorderDlg dialog(1, TestBin());
  ASSERT_TRUE(dialog.StartUp());
  dialog.show();
  EXPECT_FALSE(dialog.loggedIn());
  EXPECT_EQ(dialog.core().config().HasRights(dvr::config::RIGHT_EXIT, true), 0);

  // The keypad's messages reach the open dialog through the window "DVR";
  // a second log-in meanwhile is refused at once.
  bool secondRefused = false;
  SetLoginDialogRunner([&](CLoginDlg& login) {
    EXPECT_EQ(dialog.loginDialog(), &login);
    secondRefused = !dialog.LogInOut(true, false);
    login.idEdit().setText("admin");
    QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);  // the operator picks the field
    QApplication::sendEvent(&login.passwordEdit(), &focus);
    for (int key : std::initializer_list<int>{'S', 'E', 'C', 'R', 'E', 'T', 13}) {
      EXPECT_TRUE(win::PostMessage("DVR", WM_LOGIN_KEYPAD, key, 0).ok());
    }
    QTimer::singleShot(10000, &login, [&login] { login.reject(); });  // never hangs the test
    return login.exec();
  });
  testing::PressItem(dialog, kLoginButton);
  EXPECT_TRUE(secondRefused);
  EXPECT_EQ(dialog.loginDialog(), nullptr);
  ASSERT_TRUE(dialog.loggedIn());
  EXPECT_EQ(dialog.core().config().HasRights(dvr::config::kAllRightBits, true), 1);
  EXPECT_TRUE(dialog.core().IsTimerArmed(kTimerLogoff) ||
              dialog.core().system()->logoffTime < 1);

  // The log-off timer's notice returns to the visitor.
  dialog.OnCoreNotice(WM_LOGOFF, 0, 0);
  EXPECT_FALSE(dialog.loggedIn());
  EXPECT_EQ(dialog.core().config().HasRights(dvr::config::RIGHT_EXIT, true), 0);
  std::string name;
  dialog.core().config().GetUserName(name);
  EXPECT_EQ(name, "guest");

  // Logged in again through the button, the same button logs off.
  AnswerLogin("viewer", "LOOK");
  testing::PressItem(dialog, kLoginButton);
  EXPECT_TRUE(dialog.loggedIn());
  testing::PressItem(dialog, kLoginButton);
  EXPECT_FALSE(dialog.loggedIn());
  EXPECT_TRUE(shown_.empty());

  const std::string log = EventLog();
  for (const char* entry : {"admin logged in", "admin logged off", "viewer logged in",
                            "viewer logged off"}) {
    EXPECT_NE(log.find(entry), std::string::npos) << entry << "\n" << log;
  }
  EXPECT_EQ(log.find("secret"), std::string::npos);
  EXPECT_EQ(log.find("guest logged"), std::string::npos);
  dialog.ExitAndClose(kExitUser);
}

TEST_F(RecorderLogin, ExitAsksForALoginWithTheExitRight) {
  CRecorderDlg dialog(1, TestBin());
  ASSERT_TRUE(dialog.StartUp());
  dialog.show();

  AnswerLogin("", "");  // cancelled
  testing::PressItem(dialog, kExitButton);
  EXPECT_EQ(dialogsShown_, 1);
  EXPECT_FALSE(dialog.exited());
  EXPECT_TRUE(shown_.empty());

  AnswerLogin("viewer", "look");  // logs in, but may not exit
  testing::PressItem(dialog, kExitButton);
  EXPECT_EQ(dialogsShown_, 2);
  EXPECT_FALSE(dialog.exited());
  EXPECT_TRUE(dialog.loggedIn());
  EXPECT_EQ(shown_, std::vector<std::string>{GetSkinText(11)});

  // Even a logged-in operator is asked again.
  AnswerLogin("admin", "secret");
  testing::PressItem(dialog, kExitButton);
  EXPECT_EQ(dialogsShown_, 3);
  EXPECT_TRUE(dialog.exited());
  EXPECT_FALSE(dialog.core().running());
  EXPECT_FALSE(dialog.core().databaseOpen());
  const std::string log = EventLog();
  EXPECT_NE(log.find("admin logged in"), std::string::npos) << log;
  EXPECT_NE(log.find("Recorder ended"), std::string::npos) << log;
}

// FrameCount 2 offers no login before the exit; the user current then still
// needs the exit right.
TEST_F(RecorderLogin, FrameCountTwoExitsWithoutAskingWhenTheRightIsHeld) {
  dvr::config::ConfigFile().WriteInt("System", "FrameCount", 2);
  CRecorderDlg dialog(1, TestBin());
  ASSERT_TRUE(dialog.StartUp());
  dialog.show();
  AnswerLogin("admin", "secret");
  testing::PressItem(dialog, kExitButton);  // the visitor may not exit
  EXPECT_EQ(dialogsShown_, 0);
  EXPECT_FALSE(dialog.exited());
  EXPECT_EQ(shown_, std::vector<std::string>{GetSkinText(11)});

  testing::PressItem(dialog, kLoginButton);
  ASSERT_TRUE(dialog.loggedIn());
  testing::PressItem(dialog, kExitButton);
  EXPECT_EQ(dialogsShown_, 1);
  EXPECT_TRUE(dialog.exited());
}

// A stop request while the login dialog waits ends the dialog as well.
TEST_F(RecorderLogin, StopRequestClosesAnOpenLoginDialog) {
  CRecorderDlg dialog(1, TestBin());
  ASSERT_TRUE(dialog.StartUp());
  dialog.show();
  bool leftOpen = false;
  SetLoginDialogRunner([&](CLoginDlg& login) {
    EXPECT_TRUE(win::PostMessage("DVR", WM_EXIT_PROGRAM, 0, 0).ok());
    QTimer::singleShot(10000, &login, [&] {
      leftOpen = true;
      login.reject();
    });
    return login.exec();
  });
  testing::PressItem(dialog, kLoginButton);
  EXPECT_FALSE(leftOpen);
  EXPECT_TRUE(dialog.exited());
  EXPECT_FALSE(dialog.loggedIn());
}

TEST_F(RecorderLogin, WithoutADisplayNoOneLogsInAndTheRecorderRunsOn) {
  CRecorderDlg dialog(1, TestBin());
  ASSERT_TRUE(dialog.StartUp());
  testing::PressItem(dialog, kExitButton);  // the default: answered at once, no login
  EXPECT_FALSE(dialog.exited());
  EXPECT_FALSE(dialog.loggedIn());
  EXPECT_EQ(dialog.loginDialog(), nullptr);
  dialog.ExitAndClose(kExitUser);
}

// The views follow the camera mask of the user current: a guard who may see
// cameras 1 and 3 only (and may not leave the desktop) is the default user;
// the administrator sees every camera; a log-in that only authorises an
// action leaves the screen as it is.
TEST_F(RecorderLogin, CameraViewsAndDesktopLockFollowTheCurrentUser) {
  using dvr::config::UserStore;
  UserStore users = UserStore::ForAllUser(0);
  const auto admin = users.Record(0);
  ASSERT_TRUE(admin.has_value());
  const std::string guard = "guard," + dvr::config::ScramblePassword("watch") + ",000000010005";
  ASSERT_TRUE(users.WriteTable({*admin, guard}, 1));
  // AllUser 2 keeps the recorder on this user's store (only 1 is machine-wide).
  ASSERT_TRUE(UserStore(win::Hive::LocalMachine).WriteTable({*admin}, 0));
  dvr::config::ConfigFile().WriteInt("SYSTEM", "AllUser", 2);

  CRecorderDlg dialog(1, TestBin());
  ASSERT_TRUE(dialog.StartUp());
  CRecorderCore& core = dialog.core();
  const auto seen = [&core] {
    std::string cameras;
    for (int c = 0; c < core.channelCount(); ++c) cameras += core.view(c)->noRight() ? '-' : 'x';
    return cameras;
  };
  EXPECT_EQ(seen(), "x-x-");
  EXPECT_TRUE(core.systemKeysLocked());
  // Alt+Tab no longer reaches the recorder; a plain key does.
  int keys = 0;
  struct KeyCounter : QObject {
    int* count;
    explicit KeyCounter(int* c) : count(c) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::KeyPress) ++*count;
      return false;
    }
  } counter(&keys);
  dialog.installEventFilter(&counter);
  QKeyEvent altTab(QEvent::KeyPress, Qt::Key_Tab, Qt::AltModifier);
  QApplication::sendEvent(&dialog, &altTab);
  QKeyEvent plain(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
  QApplication::sendEvent(&dialog, &plain);
  EXPECT_EQ(keys, 1);
  EXPECT_FALSE(core.CameraShows(1));
  EXPECT_TRUE(core.CameraShows(2));

  AnswerLogin("admin", "secret");
  ASSERT_TRUE(dialog.LogInOut(true, false));
  EXPECT_EQ(seen(), "xxxx");
  EXPECT_FALSE(core.systemKeysLocked());

  ASSERT_TRUE(dialog.LogInOut(false, false));
  EXPECT_EQ(seen(), "x-x-");
  EXPECT_TRUE(core.systemKeysLocked());

  AnswerLogin("admin", "secret");
  ASSERT_TRUE(dialog.LogInOut(true, true));  // authorises only
  EXPECT_EQ(seen(), "x-x-");
  dialog.ExitAndClose(kExitUser);
}

}  // namespace
}  // namespace recorder
