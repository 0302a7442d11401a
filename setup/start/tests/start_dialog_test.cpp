// START's dialog on a fresh system folder and on one with accounts: what OK
// writes (golden halvane.dat files), what it refuses before writing
// anything, Cancel, the accounts-only mode and the administrator login.
#include <fstream>
#include <sstream>

#include <QComboBox>
#include <QTabWidget>

#include "common/config/config_file.h"
#include "common/config/first_accounts.h"
#include "common/shell/window_picture.h"
#include "platform/win/tests/temp_root.h"
#include "setup/start/board_page.h"
#include "setup/start/ports_page.h"
#include "setup/start/start_texts.h"
#include "setup/start/tests/start_window.h"

namespace setup {
namespace {

using testing::AnswerLogin;
using testing::Control;
using testing::FillAdministrator;
using testing::Type;

// Binary mode keeps line ends as they are, so comparisons are byte for byte. A missing file reads
// as an empty string.
std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::filesystem::path Golden(const char* name) {
  return std::filesystem::path(START_TESTS_DIR) / name;
}

class StartDialog : public testing::StartWindowTest {
 protected:
  // The test framework builds a new fixture per test, so tests do not share this object; the cases
  // looped inside one test do.
  TempRoot root;
};

// Runs the dialog twice on one folder, with 8 and then 32 channels, and compares the whole file
// with a golden copy after each run.
TEST_F(StartDialog, AFreshFolderGetsTheAccountsAndTheKeysOfBothPages) {
  struct Case {
    int channelButton;
    const char* golden;
  } cases[] = {{1005, "halvane-8.golden"}, {1007, "halvane-32.golden"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    // Drops the keys of the previous case, so that the file holds what this run alone writes. The
    // accounts survive, which is why the second case needs a login.
    std::filesystem::remove(dvr::config::ConfigFilePath());
    CStartDlg dialog(StartMode::kFull, Users());
    // The first run needs no login; the second logs in with the first's account.
    if (dvr::config::HasUsers(Users())) AnswerLogin("admin", "Secret");
    ASSERT_TRUE(dialog.LogIn());
    FillAdministrator(dialog, "admin", "Secret");
    Control<QRadioButton>(dialog, c.channelButton)->setChecked(true);
    Control<QRadioButton>(dialog, 1042)->setChecked(true);  // 8 sensors
    // Field 1021 is NETPORT1; typing into it shows that the field's text, not the default 3000, is
    // what gets written.
    Type(dialog, 1021, "3100");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_FALSE(shown_.empty());
    EXPECT_EQ(shown_.back(), texts::kSaved);
    EXPECT_EQ(Read(dvr::config::ConfigFilePath()), Read(Golden(c.golden)));
  }
  const dvr::config::UserStore users = Users();
  // The administrator and the visitor: the second run left the count at two instead of adding
  // another pair.
  EXPECT_EQ(users.TotalUser(), 2);
  EXPECT_EQ(users.DefaultUser(), "1");
  EXPECT_EQ(dvr::config::ParseUserRecord(*users.Record(0))->rights, "11111110FFFFFFFF");
  // Entered as "Secret" and checked as "secret": the login ignores the case of the password.
  EXPECT_EQ(dvr::config::CheckAdminLogin(users, "admin", "secret").result, 1);
}

// Two cases break a port rule and one the confirmation. 4000 is within the range but belongs to
// the sixth field, and 1023 is one below the lowest port allowed.
TEST_F(StartDialog, ARefusedPortOrAccountWritesNothing) {
  struct Case {
    const char* port4;
    const char* confirmation;
    std::string_view text;
  } cases[] = {{"4000", "Secret", texts::kPortReserved},
               {"1023", "Secret", texts::kPortRange},
               {"3005", "Other", texts::kConfirmDiffers}};
  for (const Case& c : cases) {
    CStartDlg dialog(StartMode::kFull, Users());
    FillAdministrator(dialog, "admin", "Secret");
    Type(dialog, 1002, c.confirmation);
    // 1024 is the id of the fourth port field here, not a port number.
    Type(dialog, 1024, c.port4);
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(shown_.back(), c.text);
    // Together with the next check this holds Save to its order: all checks come before the first
    // write, of keys or of accounts.
    EXPECT_FALSE(std::filesystem::exists(dvr::config::ConfigFilePath())) << c.port4;
    EXPECT_FALSE(dvr::config::HasUsers(Users()));
  }
}

TEST_F(StartDialog, CancelNeedsAccountsAndNeverLeavesTheAccountsOnlyMode) {
  {
    CStartDlg dialog(StartMode::kFull, Users());
    // reject closes by hiding, so the dialog has to be shown first for isVisible to tell whether
    // it stayed open.
    dialog.show();
    dialog.reject();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(shown_.back(), texts::kNoAccount);
  }
  dvr::config::UserStore users = Users();
  ASSERT_TRUE(dvr::config::CreateDefaultAccounts(users, {"admin", "Secret", "guest", ""}));
  {
    CStartDlg dialog(StartMode::kFull, Users());
    dialog.show();
    dialog.reject();
    EXPECT_FALSE(dialog.isVisible());
  }
  // The store still holds accounts here, so it is the mode alone that keeps this dialog open.
  CStartDlg dialog(StartMode::kAccountsOnly, Users());
  dialog.show();
  dialog.reject();
  EXPECT_TRUE(dialog.isVisible());
}

// "SECRET" passes for "Secret", while the visitor fails with the correct password, because the
// login asks for an administrator.
TEST_F(StartDialog, TheLoginLetsOnlyAnAdministratorIn) {
  dvr::config::UserStore users = Users();
  ASSERT_TRUE(dvr::config::CreateDefaultAccounts(users, {"admin", "Secret", "guest", "visit"}));
  struct Case {
    const char* name;
    const char* password;
    bool passes;
  } cases[] = {{"admin", "SECRET", true}, {"admin", "wrong", false}, {"guest", "visit", false}};
  for (const Case& c : cases) {
    // LogIn does not look at the mode; trying both holds it to that.
    for (StartMode mode : {StartMode::kFull, StartMode::kAccountsOnly}) {
      CStartDlg dialog(mode, Users());
      // The answer is arranged before LogIn is called, since LogIn returns only once the login has
      // been decided.
      AnswerLogin(c.name, c.password);
      EXPECT_EQ(dialog.LogIn(), c.passes) << c.name << "/" << c.password;
    }
  }
  // Belongs to the last case, the visitor.
  EXPECT_EQ(shown_.back(), texts::kLoginFailed);
}

TEST_F(StartDialog, TheAccountsOnlyModeWritesOnlyTheAccounts) {
  dvr::config::UserStore users = Users();
  ASSERT_TRUE(dvr::config::CreateDefaultAccounts(users, {"admin", "Secret", "guest", ""}));
  // A third account beside administrator and visitor, to show that saving the accounts keeps the
  // others.
  ASSERT_TRUE(users.AddUser({"clerk", dvr::config::ProtectPassword("c1"), "01000001FFFFFFFF"}));
  // The ports page would replace 3333 with 3005, so a write of the port keys would show up as a
  // difference. The temporary stream closes at the end of the statement, before the file is read
  // back.
  std::ofstream(dvr::config::ConfigFilePath()) << "[System]\nNETPORT4=3333\n";
  const std::string before = Read(dvr::config::ConfigFilePath());

  CStartDlg dialog(StartMode::kAccountsOnly, Users());
  // Without tabs there are no pages either, and Save has to return before it would use them.
  EXPECT_EQ(dialog.tabs(), nullptr);
  FillAdministrator(dialog, "admin", "Changed");
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(Read(dvr::config::ConfigFilePath()), before);
  // Still three: the administrator's entry was changed in place of adding a new one, and the clerk
  // can log in as before.
  EXPECT_EQ(Users().TotalUser(), 3);
  EXPECT_EQ(dvr::config::CheckAdminLogin(Users(), "admin", "changed").result, 1);
  EXPECT_EQ(dvr::config::CheckLogin(Users(), "clerk", "c1").result, 1);
}

TEST_F(StartDialog, PicturesOfBothPages) {
  // Chosen for the checks below: option 0 is the list's first item, "on", and 8 channels is button
  // 1005.
  std::ofstream(dvr::config::ConfigFilePath()) << "[System]\nWATCHDOG_OPTION=0\nBD_CHANNEL=8\n";
  CStartDlg dialog(StartMode::kFull, Users());
  dialog.resize(640, 420);
  dialog.show();
  const std::filesystem::path folder = shell::testing::TestBin().parent_path() / "artefacts";
  std::filesystem::create_directories(folder);
  EXPECT_TRUE(shell::SaveWindowPicture(dialog, folder / "start-board.png"));
  dialog.tabs()->setCurrentIndex(1);
  EXPECT_TRUE(shell::SaveWindowPicture(dialog, folder / "start-ports.png"));
  EXPECT_EQ(Control<QComboBox>(dialog, 1036)->currentText(), QString::fromUtf8("WŁ"));
  EXPECT_TRUE(Control<QRadioButton>(dialog, 1005)->isChecked());
  // Differs from the default 3000, so the check after OnDefaults cannot pass on a field that was
  // left alone.
  Type(dialog, 1021, "9999");
  dialog.portsPage()->OnDefaults();
  EXPECT_EQ(Control<QLineEdit>(dialog, 1021)->text(), "3000");
  // The tab widget bears the same name, so the type QLineEdit is what selects the port 9 field.
  EXPECT_EQ(Control<QLineEdit>(dialog, 1027)->text(), "3007");
}

}  // namespace
}  // namespace setup
