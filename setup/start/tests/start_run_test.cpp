// START on a prepared system folder whose simulated boards give 8 cameras:
// the accounts and keys it writes, read by dvrconfig and the login rule, and
// the recorder started on that folder recording the 8 cameras.
#include <fstream>

#include "common/config/first_accounts.h"
#include "platform/recstore/mp4db.h"
#include "platform/win/winmsg.h"
#include "recorder/tests/program_run.h"
#include "recorder/tests/recorded_frames.h"
#include "setup/start/tests/start_window.h"

namespace setup {
namespace {

// Runs START and the recorder with no user present: message boxes are answered with OK for the
// length of a test, and their texts are dropped.
class StartRun : public recorder::testing::RecorderTest {
 protected:
  void SetUp() override {
    RecorderTest::SetUp();
    win::SetMessageBoxPresenter([](std::string_view, std::string_view, win::UINT) {
      return std::optional<int>(win::IDOK);
    });
  }
  void TearDown() override {
    // The presenter is global, so it is taken out again before the base class tears the folder
    // down.
    win::SetMessageBoxPresenter({});
    RecorderTest::TearDown();
  }
};

TEST_F(StartRun, TheRecorderRecordsTheChannelsStartSet) {
  Prepare(16);  // "admin" with the password "secret", the visitor, 16 cameras in use
  std::ofstream(root_ / "m4sim.ini") << "[M4Sim]\nBoards=2\n";
  {
    // The dialog lives in its own block, so it is destroyed before the accounts are read back and
    // the recorder starts.
    CStartDlg dialog(StartMode::kFull, dvr::config::UserStore(win::Hive::CurrentUser));
    // Must come before LogIn, which blocks in a modal window: the zero timer set here fires in
    // that window's event loop and fills it in.
    testing::AnswerLogin("admin", "secret");
    ASSERT_TRUE(dialog.LogIn());
    testing::FillAdministrator(dialog, "admin", "secret");
    testing::Control<QRadioButton>(dialog, 1005)->setChecked(true);  // 8 channels
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
  }
  const dvr::config::UserStore users(win::Hive::CurrentUser);
  EXPECT_EQ(users.TotalUser(), 2);
  EXPECT_EQ(users.DefaultUser(), "1");
  const recording_run::ProgramOutput list =
      recording_run::RunProgram(recorder::testing::TestBin() / "dvrconfig", {"user", "list"});
  EXPECT_EQ(list.status, std::optional<int>(0)) << list.output;
  EXPECT_NE(list.output.find("admin"), std::string::npos) << list.output;
  EXPECT_NE(list.output.find("guest"), std::string::npos) << list.output;
  // The listing names both accounts but must not reveal the password.
  EXPECT_EQ(list.output.find("secret"), std::string::npos);
  const dvr::config::LoginOutcome login = dvr::config::CheckLogin(users, "admin", "secret");
  // An assertion, because the record is parsed and dereferenced next.
  ASSERT_EQ(login.result, 1);
  EXPECT_TRUE(dvr::config::ParseRights(dvr::config::ParseUserRecord(login.record)->rights)
                  .rights[dvr::config::POS_EXIT]);

  // Taken before the launch, so no frame of this run is older.
  const win::SYSTEMTIME started = win::GetLocalTime();
  recorder::testing::RecorderProcess program(recorder::testing::TestBin() / "Recorder", root_ / "run.txt");
  // Also stops waiting when the program exits early, instead of using up the 15 seconds.
  ASSERT_TRUE(recorder::testing::PumpUntil(
      [&] { return win::FindWindow("DVR") || program.Wait(0).has_value(); }, 15000));
  // No value means the recorder is still running after 5 seconds, which also gives the cameras
  // time to record.
  EXPECT_FALSE(program.Wait(5000).has_value()) << program.Errors();
  program.Signal(SIGTERM);
  // The database is opened after the recorder has ended, with exit code 0.
  ASSERT_EQ(program.Wait(20000), std::optional<int>(0)) << program.Errors();

  recstore::CMP4DB reader;
  ASSERT_EQ(reader.OpenSearchDataBase(), 1);
  for (int camera = 0; camera < 8; ++camera) {
    SCOPED_TRACE(camera);
    const auto frames = recorder::testing::ReadCamera(reader, camera, started);
    ASSERT_GT(frames.size(), 30u);
    EXPECT_NE(frames.front().keyFrame, 0);
  }
  // Camera 8 is the ninth. The prepared folder had 16 in use, so no frames here shows that START's
  // choice of 8 took effect.
  EXPECT_TRUE(recorder::testing::ReadCamera(reader, 8, started).empty());
  reader.CloseSearchDataBase();
}

}  // namespace
}  // namespace setup
