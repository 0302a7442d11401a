// The point-of-sale text window on the running dialog: made by the Pos
// button on the first camera, it shows its camera's overlay text while it
// is shown (the link's texts, clears and expiries reach it), CAM-/CAM+ go
// round the cameras, and a camera the user may not see shows nothing.
#include <unistd.h>

#include <QPlainTextEdit>

#include <filesystem>
#include <string>

#include "common/config/config_file.h"
#include "recorder/recorder_messages.h"
#include "recorder/tests/dialog_driver.h"
#include "recorder/tests/recorder_fixture.h"
#include "recorder/tests/sim_control.h"
#include "recorder/ui/pos_text_dlg.h"
#include "recorder/ui/recorder_dlg.h"

namespace recorder {
namespace {

using testing::PumpUntil;
using testing::TestBin;

constexpr int kPosButton = 367;
constexpr int kLoginButton = 150;
constexpr int kCameraDownElement = 370;
constexpr int kCameraUpElement = 369;

class RecorderPosText : public testing::OperatorTest {
 protected:
  void SetUp() override {
    OperatorTest::SetUp();
    PrepareOperators(16);
  }
  // The dialog with capture running (texts reach channels in use only).
  static void Start(CRecorderDlg& dialog) {
    ASSERT_TRUE(dialog.StartUp());
    ASSERT_TRUE(PumpUntil([&] { return dialog.core().running(); }, 10000));
  }
};

TEST_F(RecorderPosText, ShowsTheTextOfItsCameraWhileShown) {
  CRecorderDlg dialog(1, TestBin());
  Start(dialog);
  CRecorderCore& core = dialog.core();
  core.ShowText(0, 5, "COFFEE 2.50", "", 1);  // before the window: read when it opens
  EXPECT_EQ(dialog.posText(), nullptr);
  testing::PressItem(dialog, kPosButton);
  ASSERT_NE(dialog.posText(), nullptr);
  CPosTextDlg& pos = *dialog.posText();
  EXPECT_TRUE(dialog.posShown());
  EXPECT_TRUE(pos.isVisibleTo(&dialog));
  EXPECT_EQ(pos.camera(), 0);
  EXPECT_EQ(core.posCamera(), 0);
  EXPECT_EQ(pos.text(), "COFFEE 2.50");

  struct Step {
    int camera;
    const char* text;
    const char* shown;
  };
  const Step steps[] = {
      {0, "TOTAL 12.50", "COFFEE 2.50\nTOTAL 12.50"},
      {1, "OTHER TILL", "COFFEE 2.50\nTOTAL 12.50"},  // another camera's text
      {0, "", ""},                                     // the link's clear
      {15, "CAMERA 16", ""},
  };
  for (const Step& step : steps) {
    core.ShowText(step.camera, 5, step.text, "", 1);
    EXPECT_EQ(pos.text(), step.shown) << step.camera << " " << step.text;
  }
  // CAM- from the first camera goes round to the last one, whose text shows.
  testing::PressItem(pos, kCameraDownElement);
  EXPECT_EQ(pos.camera(), 15);
  EXPECT_EQ(core.posCamera(), 15);
  EXPECT_EQ(pos.text(), "CAMERA 16");
  testing::PressItem(pos, kCameraUpElement);
  EXPECT_EQ(pos.camera(), 0);
  EXPECT_EQ(pos.text(), "");
  testing::PressItem(pos, kCameraDownElement, false);  // released outside: no click
  EXPECT_EQ(pos.camera(), 0);
  testing::SendKey(pos.edit(), Qt::Key_Escape);  // swallowed: nothing closes
  EXPECT_TRUE(pos.isVisibleTo(&dialog));

  // Hidden, the window hears nothing; shown again, it reads its camera.
  testing::PressItem(dialog, kPosButton);
  EXPECT_FALSE(dialog.posShown());
  EXPECT_FALSE(pos.isVisibleTo(&dialog));
  core.ShowText(0, 5, "WHILE HIDDEN", "", 1);
  EXPECT_EQ(pos.text(), "");
  testing::PressItem(dialog, kPosButton);
  EXPECT_EQ(pos.text(), "WHILE HIDDEN");

  // A text whose dwell time passes goes from the window with the overlay.
  core.channelAt(0)->text().Setup("", {}, 0, 0, 0, 0, 200, 0);
  core.ShowText(0, 5, "GONE SOON", "", 1);
  EXPECT_EQ(pos.text(), "WHILE HIDDEN\nGONE SOON");
  EXPECT_TRUE(PumpUntil([&] { return pos.text().empty(); }, 4000));

  // The window goes with display mode 0, as its button.
  dialog.SetDisplayMode(1);
  EXPECT_FALSE(dialog.posShown());
  EXPECT_FALSE(pos.isVisibleTo(&dialog));
  dialog.ExitAndClose(kExitUser);
}

// The viewer may see cameras 1 to 4: camera 5's text stays away from the
// window, whether it was there before or comes by the link, until a user
// who may see it logs in.
TEST_F(RecorderPosText, ACameraTheUserMayNotSeeShowsNothing) {
  CRecorderDlg dialog(1, TestBin());
  Start(dialog);
  CRecorderCore& core = dialog.core();
  core.ShowText(4, 5, "CAMERA 5", "", 1);
  AnswerLogin("viewer", "look");
  testing::PressItem(dialog, kLoginButton);
  ASSERT_TRUE(dialog.loggedIn());
  testing::PressItem(dialog, kPosButton);
  CPosTextDlg& pos = *dialog.posText();
  pos.SelectCamera(4, true);
  EXPECT_EQ(pos.text(), "");
  core.ShowText(4, 5, "MORE", "", 1);
  EXPECT_EQ(pos.text(), "");
  pos.SelectCamera(3, true);
  core.ShowText(3, 5, "CAMERA 4", "", 1);
  EXPECT_EQ(pos.text(), "CAMERA 4");

  testing::PressItem(dialog, kLoginButton);  // log off
  AnswerLogin("admin", "secret");
  testing::PressItem(dialog, kLoginButton);
  pos.SelectCamera(4, true);
  EXPECT_EQ(pos.text(), "CAMERA 5\nMORE");
  dialog.ExitAndClose(kExitUser);
}

// A text sent with ptlsend over the text link lands in the shown window;
// the picture is kept under build/artefacts.
TEST_F(RecorderPosText, ATextOfTheLinkShowsInTheWindow) {
  const int port = 20000 + static_cast<int>((::getpid() + 4447) % 20000);
  ASSERT_TRUE(dvr::config::ConfigFile().WriteInt("System", "ExternalPort", port));
  CRecorderDlg dialog(1, TestBin());
  Start(dialog);
  dialog.show();
  testing::PressItem(dialog, kPosButton);
  CPosTextDlg& pos = *dialog.posText();
  const std::string send = "--port " + std::to_string(port) + " --device 5 --camera 0 --text ";
  EXPECT_EQ(testing::RunTool("ptlsend", send + "'ESPRESSO      2.50'"), "");
  EXPECT_EQ(testing::RunTool("ptlsend", send + "'TOTAL         2.50'"), "");
  EXPECT_TRUE(PumpUntil([&] { return pos.text() == "ESPRESSO      2.50\nTOTAL         2.50"; },
                        5000))
      << pos.text();
  EXPECT_EQ(testing::RunTool("ptlsend", "--port " + std::to_string(port) + " --kind 4 --camera 0"),
            "");
  EXPECT_TRUE(PumpUntil([&] { return pos.text().empty(); }, 5000));
  EXPECT_EQ(testing::RunTool("ptlsend", send + "'CASH         20.00'"), "");
  ASSERT_TRUE(PumpUntil([&] { return !pos.text().empty(); }, 5000));

  EXPECT_TRUE(testing::SaveArtefact(dialog, "recorder-pos-text.png"));
  dialog.ExitAndClose(kExitUser);
}

}  // namespace
}  // namespace recorder
