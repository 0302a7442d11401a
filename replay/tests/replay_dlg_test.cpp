// The main window over a fake engine: the start modes and whose cameras they
// permit, the jump texts refused, without recording and not found, a jump
// that shows its camera alone, and jumps arriving while a play thread runs
// (the engine never has two users at once; the play thread's frames reach
// the views through the window's thread).
#include <gtest/gtest.h>

#include <QLineEdit>

#include <memory>
#include <tuple>
#include <string>
#include <vector>

#include "common/config/user_store.h"
#include "platform/facekit/facekit.h"
#include "platform/win/message_box.h"
#include "platform/win/tests/temp_root.h"
#include "replay/replay_login.h"
#include "replay/tests/replay_fixture.h"
#include "replay/ui/replay_dlg.h"

namespace replay {
namespace {

using testing::App;
using testing::FakeEngine;
using testing::PumpUntil;
using testing::TestBin;

class ReplayDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    ASSERT_TRUE(dvr::config::UserStore(win::Hive::CurrentUser)
                    .WriteTable({"admin," + dvr::config::ScramblePassword("Secret1") + ",11111110FFFFFFFF,0",
                                 "viewer," + dvr::config::ScramblePassword("pw") + ",01000000000000FF,0"},
                                1));
    win::SetMessageBoxPresenter([this](std::string_view text, std::string_view, win::UINT) {
      messages.emplace_back(text);
      return std::optional<int>(win::IDOK);
    });
  }
  void TearDown() override {
    win::SetMessageBoxPresenter({});
    SetReplayLoginRunner({});
  }
  std::unique_ptr<CReplayDlg> Make(dvr::records::ReplayCommand command, bool handOver = false) {
    auto engine = std::make_unique<FakeEngine>();
    fake = engine.get();
    ReplayOptions options;
    options.command = std::move(command);
    options.handOver = handOver;
    options.programFolder = TestBin();
    return std::make_unique<CReplayDlg>(std::move(engine), std::move(options));
  }
  bool Said(int text) const {
    const std::string wanted = facekit::GetText(text).value_or("?");
    for (const std::string& m : messages) {
      if (m == wanted) return true;
    }
    return false;
  }

  TempRoot root;
  FakeEngine* fake = nullptr;
  std::vector<std::string> messages;
};

TEST_F(ReplayDialog, StartModesAndTheirCameras) {
  {
    auto dialog = Make({.jump = std::nullopt, .user = "viewer"});
    // The recorder lies in the program folder: the user's own cameras.
    ASSERT_TRUE(dialog->StartUp()) << ::testing::PrintToString(messages);
    EXPECT_EQ(dialog->startMode(), 2);
    EXPECT_TRUE(fake->IsOpen());  // the local recordings are opened at start
    uint32_t mask = 0;
    for (int i = 0; i < 32; ++i) mask |= static_cast<uint32_t>(fake->permission[i]) << i;
    EXPECT_EQ(mask, 0xFFu);
    EXPECT_EQ(dialog->rights().name, "viewer");
  }
  {
    auto dialog = Make({.jump = std::nullopt, .user = "Viewer"});  // names match exactly
    messages.clear();
    EXPECT_FALSE(dialog->StartUp());
    EXPECT_TRUE(Said(kTextNoRight));
  }
  {
    auto dialog = Make({.jump = std::nullopt, .user = std::nullopt}, true);
    ASSERT_TRUE(dialog->StartUp());
    EXPECT_EQ(dialog->startMode(), 1);
    EXPECT_TRUE(dialog->topmost());
    EXPECT_EQ(fake->permission, PermissionTable{});  // no camera until a login
  }
  {
    auto dialog = Make({.jump = std::nullopt, .user = std::nullopt});
    SetReplayLoginRunner([this](CReplayLoginDlg& login) {
      // The entries the dialog refuses keep it open with their message.
      for (const auto& [id, password, text] : std::vector<std::tuple<const char*, const char*, int>>{
               {"", "x", 10}, {"admin", "", 11}, {"abcdefghijk", "x", 12}, {"admin", "abcdefghijk", 13},
               {"admin", "Secret2", 14}, {"Admin", "Secret1", 63}, {"abcdefghij", "abcdefghij", 63}}) {
        messages.clear();
        login.idEdit().setText(id);
        login.passwordEdit().setText(password);
        login.accept();
        EXPECT_FALSE(login.record()) << id << "/" << password;
        EXPECT_TRUE(Said(text)) << id << "/" << password << ": " << ::testing::PrintToString(messages);
      }
      login.show();
      const std::filesystem::path folder = TestBin().parent_path() / "artefacts";
      std::filesystem::create_directories(folder);
      EXPECT_TRUE(login.grab().toImage().save(QString::fromStdString((folder / "replay-login.png").string())));
      login.idEdit().setText("admin");
      login.passwordEdit().setText("SECRET1");  // the password without regard to case
      login.accept();
      return login.record();
    });
    ASSERT_TRUE(dialog->StartUp());
    EXPECT_EQ(dialog->rights().name, "admin");
    EXPECT_EQ(fake->permission[15], 1);
    EXPECT_EQ(fake->permission[16], 0);  // 16 channels
  }
  {
    auto dialog = Make({.jump = std::nullopt, .user = std::nullopt});
    SetReplayLoginRunner([](CReplayLoginDlg&) { return std::optional<std::string>(); });
    EXPECT_FALSE(dialog->StartUp());  // cancelled
  }
}

TEST_F(ReplayDialog, JumpTexts) {
  auto dialog = Make({.jump = std::nullopt, .user = "admin"});
  ASSERT_TRUE(dialog->StartUp());
  dialog->show();
  struct Case {
    std::string text;
    JumpResult result;
    int said;
  } cases[] = {
      {"202603290001000", JumpResult::kRefused, 0},          // 15 bytes
      {"20260329000100011", JumpResult::kRefused, 0},        // 17 bytes
      {"2026022900010001", JumpResult::kRefused, 0},         // no 29 February in 2026
      {"2026032900010032", JumpResult::kRefused, 0},         // camera 32
      {"2026032824010001", JumpResult::kRefused, 0},         // hour 24
      {"2026032822300001", JumpResult::kNoRecording, kTextNoRecording},
  };
  for (const Case& c : cases) {
    messages.clear();
    EXPECT_EQ(dialog->ReceiveJump(c.text), c.result) << c.text;
    EXPECT_EQ(fake->seeks.load(), 0) << c.text;
    if (c.said != 0) {
      EXPECT_TRUE(Said(c.said)) << c.text << ": " << ::testing::PrintToString(messages);
    } else {
      EXPECT_TRUE(messages.empty()) << c.text;
    }
  }
  fake->seekFinds = false;
  messages.clear();
  EXPECT_EQ(dialog->ReceiveJump("2026032823595902"), JumpResult::kNotFound);
  EXPECT_TRUE(Said(kTextNoFrameFound)) << ::testing::PrintToString(messages);
  EXPECT_FALSE(Said(71));

  fake->seekFinds = true;
  EXPECT_EQ(dialog->ReceiveJump("2026032823595902"), JumpResult::kShown);
  EXPECT_EQ(dialog->display().splitCount(), 1);
  EXPECT_TRUE(dialog->display().view(2)->isVisible());
  EXPECT_FALSE(dialog->display().view(0)->isVisible());
  EXPECT_TRUE(dialog->display().view(2)->HasFrame());
  EXPECT_EQ(dialog->timeText(), "23:59:59");
  EXPECT_EQ(dialog->cameraText(), facekit::GetText(44).value_or("") + " 3");
  EXPECT_EQ(dialog->sizeText(), "352*240");
  EXPECT_TRUE(dialog->frameShown());
  EXPECT_TRUE(dialog->topmost());
  // Each jump took its own copy of the text.
  ASSERT_EQ(fake->seekCalls.size(), 1u);
  EXPECT_EQ(fake->seekCalls[0].time.wSecond, 59);
}

TEST_F(ReplayDialog, JumpsDuringPlayLeaveTheEngineOneUser) {
  auto dialog = Make({.jump = std::nullopt, .user = "admin"});
  ASSERT_TRUE(dialog->StartUp());
  dialog->show();
  ASSERT_EQ(dialog->ReceiveJump("2026032823590002"), JumpResult::kShown);
  for (int round = 0; round < 12; ++round) {
    const int before = fake->steps.load();
    dialog->playControl().Start(round % 2 == 0 ? kPlayForward : kFastForward);
    ASSERT_TRUE(PumpUntil([&] { return fake->steps.load() > before + 3; }, 3000)) << round;
    const std::string text = "20260328235" + std::to_string(round % 10) + "0002";
    EXPECT_EQ(dialog->ReceiveJump(text), JumpResult::kShown) << text;
    EXPECT_EQ(dialog->playControl().state(), kStopped);
  }
  EXPECT_FALSE(fake->overlapped.load());
  EXPECT_GE(fake->seekCalls.size(), 13u);
  // The play thread's frames were painted here: camera 2's view holds one.
  dialog->playControl().Start(kPlayForward);
  const int before = fake->steps.load();
  ASSERT_TRUE(PumpUntil([&] {
    return fake->steps.load() > before + 2 && dialog->display().view(2)->frame().header.time.wMinute == 59 &&
           dialog->display().view(2)->frame().header.time.wHour == 23;
  }, 3000));
  dialog->StopPlayback();
  EXPECT_FALSE(fake->overlapped.load());
}

}  // namespace
}  // namespace replay

namespace replay {
namespace {

// The play buttons' tooltips come from the skin; a PC with the recorder
// asks a user without the export right to log in again.
TEST_F(ReplayDialog, ToolTipsAndTheExportRight) {
  auto dialog = Make({.jump = std::nullopt, .user = "viewer"});
  ASSERT_TRUE(dialog->StartUp());
  QRect play;
  ASSERT_TRUE(facekit::GetItemRect(kItemPlay, play));
  EXPECT_EQ(dialog->ToolTipAt(play.center()), facekit::GetText(1000 + kItemPlay).value_or("?"));
  EXPECT_FALSE(dialog->ToolTipAt(play.center()).empty());
  EXPECT_TRUE(dialog->ToolTipAt(QPoint(300, 300)).empty());  // the display
  EXPECT_FALSE(dialog->CheckExportRight(false));
  int logins = 0;
  SetReplayLoginRunner([&](CReplayLoginDlg& login) {
    ++logins;
    login.idEdit().setText("admin");
    login.passwordEdit().setText("Secret1");
    login.accept();
    return login.record();
  });
  EXPECT_TRUE(dialog->CheckExportRight(true));
  EXPECT_EQ(logins, 1);
  EXPECT_TRUE(dialog->CheckExportRight(true));  // held now: no second login
  EXPECT_EQ(logins, 1);
}

}  // namespace
}  // namespace replay

namespace replay {
namespace {

// The play buttons: nothing plays before a frame is shown; a press starts
// play, the next press on any play button stops it (joined: one thread), a
// single step stops play first.
TEST_F(ReplayDialog, PlayButtons) {
  auto dialog = Make({.jump = std::nullopt, .user = "admin"});
  ASSERT_TRUE(dialog->StartUp());
  auto centre = [](int item) {
    QRect rect;
    EXPECT_TRUE(facekit::GetItemRect(item, rect)) << item;
    return rect.center();
  };
  CPlayPanel& panel = dialog->playPanel();
  panel.OnButtonDown(centre(kItemPlay));
  EXPECT_TRUE(Said(kTextNoFrameYet));
  EXPECT_EQ(dialog->playControl().state(), kStopped);
  ASSERT_EQ(dialog->ReceiveJump("2026032823590002"), JumpResult::kShown);
  panel.OnButtonDown(centre(kItemPlay));
  panel.OnButtonUp(centre(kItemPlay));
  EXPECT_EQ(dialog->playControl().state(), kPlayForward);
  ASSERT_TRUE(PumpUntil([&] { return fake->steps.load() > 2; }, 3000));
  panel.OnButtonDown(centre(kItemFastForward));  // stops
  EXPECT_EQ(dialog->playControl().state(), kStopped);
  const int stepsAfterStop = fake->steps.load();
  PumpUntil([] { return false; }, 100);
  EXPECT_EQ(fake->steps.load(), stepsAfterStop);  // the thread has ended
  panel.OnButtonDown(centre(kItemFastForward));
  EXPECT_EQ(dialog->playControl().state(), kFastForward);
  panel.OnButtonDown(centre(kItemStepForward));
  EXPECT_EQ(dialog->playControl().state(), kStopped);
  // Speed buttons change the speed outside normal play only.
  panel.OnButtonDown(centre(kItemFaster));
  panel.OnButtonUp(centre(kItemFaster));
  EXPECT_EQ(panel.speedText(), "6");
  EXPECT_FALSE(fake->overlapped.load());
}

}  // namespace
}  // namespace replay

namespace replay {
namespace {

// A frame's recorded text is burnt into the picture as shown (its font,
// colour and place), and the view keeps the clean picture for the overlay
// switch.
TEST_F(ReplayDialog, RecordedTextBurntIn) {
  auto dialog = Make({.jump = std::nullopt, .user = "admin"});
  ASSERT_TRUE(dialog->StartUp());
  fake->text = "POS 1";
  dialog->show();
  ASSERT_EQ(dialog->ReceiveJump("2026032823590002"), JumpResult::kShown);
  CVideoView* view = dialog->display().view(2);
  ASSERT_TRUE(view->HasOverlayText());
  std::string text;
  int camera = -1;
  ASSERT_TRUE(dialog->display().GetSelectedText(text, camera));
  EXPECT_EQ(text, "POS 1");
  EXPECT_EQ(camera, 2);
  QImage burnt = view->frame().picture.copy();
  BurnOverlayText(burnt, view->frame().textHeader, view->frame().text);
  int yellow = 0;
  for (int y = 0; y < burnt.height(); ++y) {
    for (int x = 0; x < burnt.width(); ++x) yellow += QColor(burnt.pixel(x, y)).blue() < 0x60;
  }
  EXPECT_GT(yellow, 4);
  EXPECT_EQ(view->frame().picture.pixel(3, 3), QColor(0x80, 0x80, 0x80).rgb());  // the clean copy
  const std::filesystem::path folder = TestBin().parent_path() / "artefacts";
  std::filesystem::create_directories(folder);
  EXPECT_TRUE(dialog->Grab(folder / "replay-recorded-text.png"));

  // The text-data window shows the selected view's text and its camera.
  ASSERT_TRUE(dialog->ShowTextWindow(true));
  EXPECT_EQ(dialog->textWindow()->text(), "POS 1");
  EXPECT_EQ(dialog->textWindow()->BandText(), "CAM3");
  fake->text = "POS 2";
  ASSERT_EQ(dialog->ReceiveJump("2026032823590102"), JumpResult::kShown);
  EXPECT_EQ(dialog->textWindow()->text(), "POS 2");
  EXPECT_TRUE(dialog->textWindow()->grab().toImage().save(
      QString::fromStdString((folder / "replay-text-window.png").string())));
}

}  // namespace
}  // namespace replay

#include <fstream>

namespace replay {
namespace {

// A user outside the administrators' group is told so; a second later the
// recordings are closed and the window stays.
TEST_F(ReplayDialog, NotAnAdministrator) {
  std::filesystem::create_directories(root.path() / "windows");
  std::ofstream(root.path() / "windows" / "halvane.dat") << "[System]\nAdminGroup=no-such-group-of-this-suite\n";
  auto dialog = Make({.jump = std::nullopt, .user = "admin"});
  ASSERT_TRUE(dialog->StartUp());
  EXPECT_NE(std::find(messages.begin(), messages.end(), facekit::GetMessageText(kMessageNotAdministrator)),
            messages.end());
  EXPECT_TRUE(fake->IsOpen());
  EXPECT_TRUE(PumpUntil([&] { return !fake->IsOpen(); }, 3000));
}

}  // namespace
}  // namespace replay
