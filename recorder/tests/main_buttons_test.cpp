// The main window's buttons and keys, driven with mouse and key events on
// the running dialog: the press machine on real buttons, the shortcut map,
// the rights asked for on demand and the programs the buttons start.
#include <unistd.h>

#include <QImage>

#include <fstream>
#include <string>
#include <vector>

#include "common/config/config_file.h"
#include "common/config/user_store.h"
#include "platform/keystrip/keystrip.h"
#include "platform/win/message_box.h"
#include "platform/win/paths.h"
#include "platform/win/profile.h"
#include "recorder/recorder_messages.h"
#include "recorder/skin_text.h"
#include "recorder/tests/dialog_driver.h"
#include "recorder/tests/overlay_board_state.h"
#include "recorder/tests/recorder_fixture.h"
#include "recorder/tests/sim_control.h"
#include "recorder/ui/bitmap_pair_button.h"
#include "recorder/ui/image_adjust_dlg.h"
#include "recorder/ui/ptz_control_panel.h"
#include "recorder/ui/recorder_dlg.h"
#include "recorder/ui/skin_push_button.h"

namespace recorder {
namespace {

namespace fs = std::filesystem;
using testing::PumpUntil;
using testing::TestBin;

constexpr int kAutoButton = 12;
constexpr int kLoginButton = 150;
constexpr int kRelay1Button = 111;
constexpr int kSplit4Button = 6;
constexpr int kSplit16Button = 10;
constexpr int kSetupButton = 25;
constexpr int kSearchButton = 24;
constexpr int kSiftButton = 210;
constexpr int kMinButton = 335;
constexpr int kOpenButton = 125;
constexpr int kERecordButton = 215;
constexpr int kLiveSoundButton = 334;

// The shortcut entries of the test, each a virtual-key code with Ctrl.
void WriteShortcuts(std::initializer_list<std::pair<const char*, const char*>> entries) {
  const fs::path file = ActionKeyFile();
  fs::create_directories(file.parent_path());
  for (const auto& [key, value] : entries)
    ASSERT_TRUE(win::WritePrivateProfileString("ACTION", key, value, file));
}

class RecorderButtons : public testing::OperatorTest {
 protected:
  void SetUp() override {
    OperatorTest::SetUp();
    PrepareOperators(16);
  }
  // Stand-ins under the programs' names in a folder of their own.
  fs::path StandIns(std::initializer_list<const char*> names) {
    const fs::path folder = win::SystemRoot() / "programs";
    fs::create_directories(folder);
    for (const char* name : names)
      fs::copy_file(win::ProgramFolder() / "sibling_standin", folder / name);
    return folder;
  }
  // The stand-in's arguments, once it has written them.
  static std::vector<std::string> ArgumentsOf(const fs::path& program) {
    std::vector<std::string> lines;
    if (!PumpUntil([&] { return fs::exists(program.string() + ".args"); }, 5000)) return lines;
    std::ifstream in(program.string() + ".args");
    std::string line;
    std::getline(in, line);  // the process id
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
  }
  static void EndStandIn(const fs::path& program) {
    win::PostMessage(program.filename().string() == "Replay" ? "DVR Replay"
                                                             : program.filename().string(),
                     win::WM_CLOSE, 0, 0);
  }
};

// Auto (a toggle): a click turns it on, a release outside changes nothing,
// a double click turns it over twice. Login (a marker toggle) released
// outside offers no log-in.
TEST_F(RecorderButtons, PressMachineOnTheRunningDialog) {
  CRecorderDlg dialog(1, TestBin());
  ASSERT_TRUE(dialog.StartUp());
  CSkinPushButton& autoButton = *dialog.buttonOf(kAutoButton);
  testing::PressItem(dialog, kAutoButton, false);
  EXPECT_FALSE(dialog.autoSequence());
  EXPECT_EQ(autoButton.GetState(), 0);
  testing::PressItem(dialog, kAutoButton);
  EXPECT_TRUE(dialog.autoSequence());
  EXPECT_EQ(autoButton.GetState(), 1);
  testing::PressItem(dialog, kAutoButton, false);
  EXPECT_TRUE(dialog.autoSequence());
  EXPECT_EQ(autoButton.GetState(), 1);
  testing::DoubleClickItem(dialog, kAutoButton);
  EXPECT_TRUE(dialog.autoSequence());  // off and on again
  testing::PressItem(dialog, kAutoButton);
  EXPECT_FALSE(dialog.autoSequence());
  EXPECT_EQ(autoButton.GetState(), 0);

  // Login (a marker toggle): a cancelled log-in leaves the mark off.
  CSkinPushButton& login = *dialog.buttonOf(kLoginButton);
  AnswerLogin("", "");
  testing::PressItem(dialog, kLoginButton, false);
  EXPECT_EQ(dialogsShown_, 0);
  testing::PressItem(dialog, kLoginButton);
  EXPECT_EQ(dialogsShown_, 1);
  EXPECT_FALSE(login.GetMark());
  EXPECT_EQ(login.Frame(), 1);

  // A split button: the click shows its split.
  dialog.SelectSplit(4, true);
  EXPECT_EQ(dialog.checkedSplit(), 4);
  testing::PressItem(dialog, kSplit16Button);
  EXPECT_EQ(dialog.core().currentSplit(), 16);
  EXPECT_EQ(dialog.checkedSplit(), 16);
  EXPECT_EQ(dialog.buttonOf(kSplit16Button)->GetState(), 1);
  EXPECT_EQ(dialog.buttonOf(kSplit4Button)->GetState(), 0) << "released by the change";

  // The backup program's state file lights the backup lamp within a second.
  std::ofstream(CBackupStateIndicator::StateFile()) << "3\n";
  EXPECT_TRUE(PumpUntil([&] { return dialog.backupState().on(); }, 2500));
  dialog.ExitAndClose(kExitUser);
}

TEST_F(RecorderButtons, ShortcutKeysFromActionKeyIni) {
  const fs::path file = ActionKeyFile();
  fs::create_directories(file.parent_path());
  const std::pair<const char*, const char*> entries[] = {
      {"ACTION7", "113,2"},   // Ctrl+F2: one screen
      {"ACTION12", "114,0"},  // F3: split 16 ...
      {"ACTION8", "114,0"},   // ... but the lower entry, split 4, wins
      {"ACTION11", "112,0"},  // F1 is swallowed first: never split 10
      {"ACTION9", "0,0"},
      {"ACTION10", "garbage"},
  };
  for (const auto& [key, value] : entries)
    ASSERT_TRUE(win::WritePrivateProfileString("ACTION", key, value, file));
  CRecorderDlg dialog(1, TestBin());
  ASSERT_TRUE(dialog.StartUp());
  EXPECT_EQ(dialog.actionKeys().Find(0, 0), -1);
  EXPECT_EQ(dialog.actionKeys().entry(10).key, 0);

  testing::SendKey(dialog, Qt::Key_F2);
  EXPECT_EQ(dialog.core().currentSplit(), 16);
  testing::SendKey(dialog, Qt::Key_F2, Qt::ControlModifier);
  EXPECT_EQ(dialog.core().currentSplit(), 1);
  testing::SendKey(dialog, Qt::Key_F3);
  EXPECT_EQ(dialog.core().currentSplit(), 4);
  testing::SendKey(dialog, Qt::Key_F1);
  EXPECT_EQ(dialog.core().currentSplit(), 4);
  testing::SendKey(dialog, Qt::Key_Escape);
  EXPECT_FALSE(dialog.exited());

  // F7: capture restarts and the default user comes back.
  dialog.core().Start();
  ASSERT_TRUE(dialog.core().running());
  testing::SendKey(dialog, Qt::Key_F7);
  EXPECT_FALSE(dialog.core().running());  // started again half a second later
  EXPECT_TRUE(PumpUntil([&] { return dialog.core().running(); }, 3000));
  dialog.ExitAndClose(kExitUser);
}

// Each control's tooltip is its element's skin text + 1000; the hand shows
// over a button and goes off it, in the main window and its panels.
TEST_F(RecorderButtons, TooltipsAndTheHandOverTheButtons) {
  CRecorderDlg dialog(1, TestBin());
  ASSERT_TRUE(dialog.StartUp());
  struct Tip {
    int element;
    const char* tip;
  };
  for (const Tip& t : {Tip{367, "Pos"}, Tip{26, "Camera 1"}, Tip{111, "Relay 1"},
                       Tip{107, "Backup running"}, Tip{10, "16 screens"}})
    EXPECT_EQ(dialog.ToolTipAt(testing::ItemCenter(t.element)), t.tip) << t.element;
  EXPECT_EQ(dialog.ToolTipAt({2, 200}), "");  // over the pictures

  // The buttons' own tooltips.
  EXPECT_EQ(dialog.buttonOf(26)->toolTip().toStdString(), "Camera 1");
  EXPECT_EQ(dialog.buttonOf(111)->toolTip().toStdString(), "Relay 1");

  using testing::CursorAt;
  EXPECT_EQ(CursorAt(dialog, testing::ItemCenter(kAutoButton)), Qt::PointingHandCursor);
  EXPECT_EQ(CursorAt(dialog, testing::ItemCenter(107)), Qt::ArrowCursor);  // a lamp
  AnswerLogin("admin", "secret");
  testing::PressItem(dialog, kOpenButton);
  CImageAdjustDlg& panel = *dialog.imageAdjust();
  EXPECT_EQ(CursorAt(panel, panel.ControlRect(CImageAdjustDlg::kBrightnessUp).center()),
            Qt::PointingHandCursor);
  EXPECT_EQ(CursorAt(panel, {2, 2}), Qt::ArrowCursor);
  dialog.ExitAndClose(kExitUser);
}

// The main window in display modes 0 and 1 with the administrator logged
// in: the recording cameras' lamps show their lit look (pictures kept under
// build/artefacts).
TEST_F(RecorderButtons, BothDisplayModesWithAUserLoggedIn) {
  CRecorderDlg dialog(1, TestBin());
  ASSERT_TRUE(dialog.StartUp());
  dialog.show();
  AnswerLogin("admin", "secret");
  testing::PressItem(dialog, kLoginButton);
  ASSERT_TRUE(dialog.loggedIn());
  ASSERT_TRUE(PumpUntil(
      [&] { return dialog.panelStates().IsOn({PanelRole::kCameraLamp, 0, 0}); }, 10000));
  struct Mode {
    int mode;
    int firstLamp;
    const char* picture;
  };
  for (const Mode& m : {Mode{0, 42, "recorder-mode0-logged-in.png"},
                        Mode{1, 258, "recorder-mode1-logged-in.png"}}) {
    dialog.SetDisplayMode(m.mode);
    const QImage window = dialog.grab().toImage();
    const QImage lit = facekit::CutItemImage(m.firstLamp, 1);
    ASSERT_FALSE(lit.isNull()) << m.mode;
    EXPECT_GE(lit.width() * lit.height(), 100) << m.mode;  // more than a dot
    EXPECT_EQ(window.pixel(testing::ItemCenter(m.firstLamp)), lit.pixel(lit.rect().center()))
        << m.mode;
    EXPECT_TRUE(testing::SaveArtefact(dialog, m.picture));
  }
  dialog.ExitAndClose(kExitUser);
}

// E Record: on, every camera stores its frames even through the disk halt
// that stopped saving; shortcut 19 (Ctrl+E here) turns it over, and a
// restart of capture turns it off, and live sound with it.
TEST_F(RecorderButtons, ERecordStoresFramesThroughTheDiskHalt) {
  WriteShortcuts({{"ACTION19", "69,2"}});
  CRecorderDlg dialog(1, TestBin());
  ASSERT_TRUE(dialog.StartUp());
  CRecorderCore& core = dialog.core();
  ASSERT_TRUE(PumpUntil([&] { return core.running() && core.savedFrames() > 0; }, 10000));
  core.SetSaveHalt(true);
  // The frames under way land; then nothing more is stored.
  uint64_t halted = core.savedFrames();
  for (int wait = 0; wait < 10; ++wait) {
    PumpUntil([] { return false; }, 400);
    if (core.savedFrames() == halted) break;
    halted = core.savedFrames();
  }
  PumpUntil([] { return false; }, 700);
  ASSERT_EQ(core.savedFrames(), halted);

  testing::PressItem(dialog, kERecordButton);
  EXPECT_TRUE(core.emergencyRecord());
  EXPECT_TRUE(PumpUntil([&] { return core.savedFrames() > halted + 10; }, 10000));
  testing::SendKey(dialog, Qt::Key_E, Qt::ControlModifier);
  EXPECT_FALSE(core.emergencyRecord());
  testing::SendKey(dialog, Qt::Key_E, Qt::ControlModifier);
  EXPECT_TRUE(core.emergencyRecord());
  testing::PressItem(dialog, kLiveSoundButton);
  ASSERT_TRUE(dialog.liveSoundPressed());
  dialog.RequestRestart(1);
  EXPECT_FALSE(core.emergencyRecord());
  EXPECT_FALSE(dialog.liveSoundPressed());
  EXPECT_FALSE(core.liveSoundOn());
  dialog.ExitAndClose(kExitUser);
}

// Shortcut 22 stops the live-video overlay board; 21 lays the split out
// again, which leaves it stopped.
TEST_F(RecorderButtons, ShortcutStopsTheOverlayBoard) {
  ASSERT_TRUE(dvr::config::ConfigFile().WriteInt("System", "BD_OVERLAY", 1));
  WriteShortcuts({{"ACTION21", "82,2"}, {"ACTION22", "79,2"}});
  CRecorderDlg dialog(1, TestBin());
  ASSERT_TRUE(dialog.StartUp());
  CRecorderCore& core = dialog.core();
  ASSERT_TRUE(core.UseOverlayBoard());
  ASSERT_TRUE(PumpUntil([&] { return testing::BoardState(core).started == 1; }, 5000));
  testing::SendKey(dialog, Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(testing::BoardState(core).started, 0);
  testing::SendKey(dialog, Qt::Key_R, Qt::ControlModifier);
  EXPECT_EQ(testing::BoardState(core).started, 0);
  core.SetOverlay(true);
  EXPECT_EQ(testing::BoardState(core).started, 1);
  dialog.ExitAndClose(kExitUser);
}

// RelayAuth 1: a user without the control right who cancels the log-in
// leaves the relay off and its button up; the administrator switches it.
TEST_F(RecorderButtons, RelayButtonAsksForTheControlRight) {
  dvr::config::ConfigFile().WriteInt("System", "RelayAuth", 1);
  CRecorderDlg dialog(1, TestBin());
  ASSERT_TRUE(dialog.StartUp());
  dialog.core().Start();
  AnswerLogin("", "");
  testing::PressItem(dialog, kRelay1Button);
  EXPECT_EQ(dialogsShown_, 1);
  PumpUntil([] { return false; }, 300);
  EXPECT_EQ(testing::SimControl("relays"), "OK 0x0000\n");
  EXPECT_FALSE(dialog.panelStates().IsOn({PanelRole::kRelayLamp, 0, 0}));
  EXPECT_EQ(dialog.buttonOf(kRelay1Button)->GetState(), 0) << "sprung back";

  AnswerLogin("admin", "secret");
  testing::PressItem(dialog, kRelay1Button);
  EXPECT_TRUE(PumpUntil([] { return testing::SimControl("relays") == "OK 0x0001\n"; }, 3000));
  EXPECT_TRUE(PumpUntil([&] { return dialog.panelStates().IsOn({PanelRole::kRelayLamp, 0, 0}); },
                        3000));
  // Logged in now: the second click switches it off without asking.
  testing::PressItem(dialog, kRelay1Button);
  EXPECT_EQ(dialogsShown_, 2);
  EXPECT_TRUE(PumpUntil([] { return testing::SimControl("relays") == "OK 0x0000\n"; }, 3000));
  dialog.ExitAndClose(kExitUser);
}

// Search and M Sift for the viewer (logged in on demand), Min without the
// desktop right, Open with and without the control right, and a missing
// program said.
TEST_F(RecorderButtons, LaunchersStartTheProgramsWithTheUsersSwitches) {
  const fs::path folder = StandIns({"Replay", "Sifter"});
  CRecorderDlg dialog(1, TestBin());
  ASSERT_TRUE(dialog.StartUp());
  dialog.core().engine().siblings().SetFolder(folder);
  AnswerLogin("viewer", "look");
  testing::PressItem(dialog, kSearchButton);
  EXPECT_EQ(dialogsShown_, 1);
  EXPECT_EQ(ArgumentsOf(folder / "Replay"), std::vector<std::string>{"/uviewer"});
  testing::PressItem(dialog, kSiftButton);
  EXPECT_EQ(ArgumentsOf(folder / "Sifter"), (std::vector<std::string>{"/af", "/f", "/o0"}));
  EXPECT_EQ(dialogsShown_, 1);

  testing::PressItem(dialog, kMinButton);
  ASSERT_FALSE(shown_.empty());
  EXPECT_EQ(shown_.back(), GetSkinText(43));
  EXPECT_FALSE(dialog.isMinimized());

  // Open needs the control right: the viewer's refusal leaves the mark off.
  AnswerLogin("", "");
  testing::PressItem(dialog, kOpenButton);
  EXPECT_FALSE(dialog.openMarked());
  AnswerLogin("admin", "secret");
  testing::PressItem(dialog, kOpenButton);
  EXPECT_TRUE(dialog.openMarked());  // the image-adjust panel
  testing::PressItem(dialog, kOpenButton);
  EXPECT_FALSE(dialog.openMarked());

  fs::remove(folder / "Replay");
  testing::PressItem(dialog, kSearchButton);
  EXPECT_EQ(shown_.back(), GetSkinText(13));
  for (const char* name : {"Replay", "Sifter"}) EndStandIn(folder / name);
  dialog.ExitAndClose(kExitUser);
}

// KILL_FOR_SETUP 1: Setup ends the recorder and starts the settings
// program with "1"; a missing settings program is said (skin text 31).
TEST_F(RecorderButtons, SetupEndsTheRecorderAndStartsTheSettingsProgram) {
  const fs::path folder = StandIns({});
  dvr::config::ConfigFile().WriteInt("System", "KILL_FOR_SETUP", 1);
  CRecorderDlg dialog(1, TestBin());
  ASSERT_TRUE(dialog.StartUp());
  dialog.core().engine().siblings().SetFolder(folder);
  AnswerLogin("admin", "secret");
  testing::PressItem(dialog, kSetupButton);
  ASSERT_FALSE(shown_.empty());
  EXPECT_EQ(shown_.back(), GetSkinText(31));
  EXPECT_FALSE(dialog.exited());

  fs::copy_file(win::ProgramFolder() / "sibling_standin", folder / "Configurator");
  testing::PressItem(dialog, kSetupButton);
  EXPECT_TRUE(dialog.exited());
  EXPECT_EQ(ArgumentsOf(folder / "Configurator"), std::vector<std::string>{"1"});
  EndStandIn(folder / "Configurator");
}

// KILL_FOR_SETUP 0: the settings program starts beside the recorder with
// the recorder's window, and the tray icon stands for the recorder.
TEST_F(RecorderButtons, SetupStartsTheSettingsProgramBesideTheRecorder) {
  const fs::path folder = StandIns({"Configurator"});
  CRecorderDlg dialog(1, TestBin());
  ASSERT_TRUE(dialog.StartUp());
  dialog.core().engine().siblings().SetFolder(folder);
  AnswerLogin("admin", "secret");
  testing::PressItem(dialog, kSetupButton);
  EXPECT_FALSE(dialog.exited());
  EXPECT_EQ(ArgumentsOf(folder / "Configurator"),
            (std::vector<std::string>{"/m", "/h" + std::to_string(::getpid())}));
  EXPECT_TRUE(dialog.trayIcon().added());
  EXPECT_EQ(dialog.trayIcon().tip(), "DVR");
  EndStandIn(folder / "Configurator");
  dialog.ExitAndClose(kExitUser);
}

// A user-button file of 25 buttons gives 20; a button whose pressed bitmap
// does not load draws nothing while held; a click starts its program, and a
// missing program is said with its name.
TEST_F(RecorderButtons, UserButtonsFromTheUserButtonFile) {
  const fs::path pictures = win::ToNativePath("C:\\keys");
  fs::create_directories(pictures);
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::green);
  ASSERT_TRUE(picture.save(QString::fromStdString((pictures / "up.bmp").string())));
  ASSERT_TRUE(picture.save(QString::fromStdString((pictures / "down.bmp").string())));
  const fs::path program = win::ToNativePath("C:\\keys\\door");
  fs::copy_file(win::ProgramFolder() / "sibling_standin", program);
  const fs::path file = keystrip::CKeyStrip::DefaultFile();
  win::WritePrivateProfileString("KeyStrip", "Count", "25", file);
  for (int n = 1; n <= 25; ++n) {
    const std::string section = "Button" + std::to_string(n);
    const int left = 10 + 45 * ((n - 1) % 16);
    win::WritePrivateProfileString(
        section, "Rect",
        std::to_string(left) + ",20," + std::to_string(left + 40) + ",50", file);
    win::WritePrivateProfileString(section, "Normal", "C:\\keys\\up.bmp", file);
    win::WritePrivateProfileString(section, "Pressed",
                                   n == 2 ? "C:\\keys\\none.bmp" : "C:\\keys\\down.bmp", file);
    win::WritePrivateProfileString(section, "Id", std::to_string(3000 + n), file);
    win::WritePrivateProfileString(section, "Program",
                                   n == 1 ? "C:\\keys\\door" : "C:\\keys\\gone", file);
  }
  CRecorderDlg dialog(1, TestBin());
  ASSERT_TRUE(dialog.StartUp());
  ASSERT_EQ(dialog.userButtons().size(), 20u);
  CBitmapPairButton& second = *dialog.userButtons()[1];
  EXPECT_FALSE(second.ShownBitmap().isNull());
  second.setDown(true);
  EXPECT_TRUE(second.ShownBitmap().isNull());
  second.setDown(false);
  // Held with the mouse, it draws nothing either.
  testing::SendMouse(second, QEvent::MouseButtonPress, second.rect().center());
  EXPECT_TRUE(second.isDown());
  EXPECT_TRUE(second.ShownBitmap().isNull());
  testing::SendMouse(second, QEvent::MouseButtonRelease, {-50, -50});  // outside: no click
  EXPECT_FALSE(second.isDown());

  dialog.userButtons()[0]->click();
  EXPECT_EQ(ArgumentsOf(program), std::vector<std::string>{});
  EXPECT_TRUE(fs::exists(program.string() + ".args"));
  second.click();
  ASSERT_FALSE(shown_.empty());
  EXPECT_NE(shown_.back().find("gone"), std::string::npos) << shown_.back();

  dialog.SetDisplayMode(1);  // user buttons show in mode 0 only
  EXPECT_FALSE(dialog.userButtons()[0]->isVisibleTo(&dialog));
  EndStandIn(program);
  dialog.ExitAndClose(kExitUser);
}

// The image-adjust panel, opened with Open by the administrator: B+ held
// for a second from 250 shows 255 and sets it at the release; a short press
// sets nothing new; CAM- goes round from camera 1 to camera 16; the PTZ
// button turns to the PTZ panel.
TEST_F(RecorderButtons, ImageAdjustPanelStepsAValueAndSetsItAtRelease) {
  CRecorderDlg dialog(1, TestBin());
  ASSERT_TRUE(dialog.StartUp());
  dialog.core().Start();
  AnswerLogin("admin", "secret");
  testing::PressItem(dialog, kOpenButton);
  ASSERT_TRUE(dialog.openMarked());
  CImageAdjustDlg& panel = *dialog.imageAdjust();
  ASSERT_TRUE(panel.isVisibleTo(&dialog));
  EXPECT_EQ(panel.camera(), 0);
  ASSERT_TRUE(panel.adjustable());
  ASSERT_EQ(dialog.core().SetBrightness(0, 250), 1);
  panel.Refresh(0);
  EXPECT_EQ(panel.ValueText(0), "250");

  const QPoint plus = panel.ControlRect(CImageAdjustDlg::kBrightnessUp).center();
  testing::SendMouseAt(panel, QEvent::MouseButtonPress, plus);
  PumpUntil([] { return false; }, 1000);
  EXPECT_EQ(panel.ValueText(0), "255");
  // The board's brightness of camera 1, as m4sim-ctl reports it.
  const auto boardBrightness = [] {
    const std::string status = testing::SimControl("status");
    const size_t line = status.find("camera 1 ");
    const size_t at = status.find(" brightness=", line);
    return line == std::string::npos || at == std::string::npos
               ? -1
               : std::stoi(status.substr(at + 12));
  };
  EXPECT_EQ(boardBrightness(), 250);
  testing::SendMouseAt(panel, QEvent::MouseButtonRelease, plus);
  EXPECT_EQ(boardBrightness(), 255);

  const QPoint minus = panel.ControlRect(CImageAdjustDlg::kContrastDown).center();
  uint8_t b = 0, c = 0, s = 0, h = 0;
  ASSERT_EQ(dialog.core().GetColor(0, &b, &c, &s, &h), 1);
  testing::SendMouseAt(panel, QEvent::MouseButtonPress, minus);
  testing::SendMouseAt(panel, QEvent::MouseButtonRelease, minus);
  uint8_t c2 = 0;
  ASSERT_EQ(dialog.core().GetColor(0, &b, &c2, &s, &h), 1);
  EXPECT_EQ(c2, c);

  const QPoint down = panel.ControlRect(CImageAdjustDlg::kCameraDown).center();
  testing::SendMouseAt(panel, QEvent::MouseButtonPress, down);
  testing::SendMouseAt(panel, QEvent::MouseButtonRelease, down);
  EXPECT_EQ(panel.camera(), 15);

  // A camera beyond the channels cannot be adjusted.
  panel.SelectCamera(20, true);
  EXPECT_FALSE(panel.adjustable());
  EXPECT_EQ(panel.ValueText(0), "*");
  EXPECT_FALSE(panel.Enabled(CImageAdjustDlg::kBrightnessUp));
  EXPECT_TRUE(panel.Enabled(CImageAdjustDlg::kCameraUp));

  panel.SelectCamera(0, true);
  ASSERT_TRUE(testing::SaveArtefact(dialog, "recorder-image-adjust.png"));

  const QPoint ptz = panel.ControlRect(CImageAdjustDlg::kPtz).center();
  testing::SendMouseAt(panel, QEvent::MouseButtonPress, ptz);
  testing::SendMouseAt(panel, QEvent::MouseButtonRelease, ptz);
  EXPECT_TRUE(dialog.ptzPanel().isVisibleTo(&dialog));
  EXPECT_FALSE(panel.isVisibleTo(&dialog));
  EXPECT_TRUE(dialog.openMarked());
  dialog.ExitAndClose(kExitUser);
}

}  // namespace
}  // namespace recorder
