// The tools panel over a fake engine, driven with the mouse: which buttons
// press in which state (the picture tools need a plain start, one screen
// and a frame shown), the action on the release wherever it happens, the
// dialogs each button opens, the cursors, and the outside programs: the
// search program's switches one argument each, a missing backup tool said.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include <fstream>

#include "common/config/config_file.h"
#include "common/config/user_store.h"
#include "common/records/program_arguments.h"
#include "common/records/search_frame.h"
#include "platform/codecs/jpeg.h"
#include "platform/facekit/facekit.h"
#include "platform/win/message_box.h"
#include "platform/win/paths.h"
#include "platform/win/profile.h"
#include "platform/win/tests/temp_root.h"
#include "replay/frame_dump.h"
#include "replay/replay_login.h"
#include "replay/tests/replay_fixture.h"
#include "replay/ui/print_size_dlg.h"
#include "replay/ui/replay_cursors.h"
#include "replay/ui/replay_dlg.h"

namespace replay {
namespace {

using testing::App;
using testing::FakeEngine;
using testing::TestBin;

class ToolsPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    ASSERT_TRUE(dvr::config::UserStore(win::Hive::CurrentUser)
                    .WriteTable({"admin," + dvr::config::ScramblePassword("Secret1") + ",11111110FFFFFFFF,0"}, 0));
    win::SetMessageBoxPresenter([this](std::string_view text, std::string_view, win::UINT) {
      messages.emplace_back(text);
      return std::optional<int>(win::IDNO);
    });
    SetReplayLoginRunner([](CReplayLoginDlg& login) {
      login.idEdit().setText("admin");
      login.passwordEdit().setText("Secret1");
      login.accept();
      return login.record();
    });
  }
  void TearDown() override {
    win::SetMessageBoxPresenter({});
    SetReplayLoginRunner({});
  }
  // A plain start (the login dialog answered), or a hand-over.
  std::unique_ptr<CReplayDlg> Make(bool handOver = false, std::filesystem::path programFolder = TestBin()) {
    auto engine = std::make_unique<FakeEngine>();
    fake = engine.get();
    ReplayOptions options;
    options.handOver = handOver;
    options.programFolder = std::move(programFolder);
    auto dialog = std::make_unique<CReplayDlg>(std::move(engine), options);
    EXPECT_TRUE(dialog->StartUp());
    ToolHooks hooks;
    hooks.runModal = [this](QDialog& d) {
      opened.push_back(d.objectName().toStdString());
      return static_cast<int>(QDialog::Rejected);
    };
    dialog->SetToolHooks(hooks);
    return dialog;
  }
  // Camera 2's frame of 23:59:10 on screen alone.
  static void ShowFrame(CReplayDlg& dialog) {
    win::SYSTEMTIME t{};
    t.wYear = 2026, t.wMonth = 3, t.wDay = 28, t.wHour = 23, t.wMinute = 59, t.wSecond = 10;
    ASSERT_TRUE(dialog.ShowTimeOnCamera(t, 2));
  }
  static QPoint Centre(int item) {
    QRect rect;
    EXPECT_TRUE(facekit::GetItemRect(item, rect)) << item;
    return rect.center();
  }
  // Presses an item and tells whether the panel took the press; releases it
  // at `release` (over the item when not given).
  static bool PressAndRelease(CReplayDlg& dialog, int item, std::optional<QPoint> release = std::nullopt) {
    QTest::mousePress(&dialog, Qt::LeftButton, {}, Centre(item));
    const bool taken = dialog.toolsPanel().pressed() == item;
    QTest::mouseRelease(&dialog, Qt::LeftButton, {}, release.value_or(Centre(item)));
    EXPECT_EQ(dialog.toolsPanel().pressed(), -1);
    return taken;
  }
  bool Said(int text) const {
    return std::find(messages.begin(), messages.end(), facekit::GetText(text).value_or("?")) != messages.end();
  }

  TempRoot root;
  FakeEngine* fake = nullptr;
  std::vector<std::string> messages;
  std::vector<std::string> opened;
};

TEST_F(ToolsPanel, EachButtonOpensItsDialogOrTool) {
  auto dialog = Make();
  ASSERT_EQ(dialog->startMode(), 0);
  ShowFrame(*dialog);
  const std::pair<int, const char*> dialogs[] = {
      {kItemGoTo, "GoToTimeDlg"}, {kItemViewMode, "ViewModeDlg"}, {kItemBookmarks, "BookmarkDlg"},
      {kItemPrint, "PrintSizeDlg"}};
  for (const auto& [item, name] : dialogs) {
    opened.clear();
    EXPECT_TRUE(PressAndRelease(*dialog, item)) << item;
    EXPECT_EQ(opened, std::vector<std::string>{name}) << item;
  }
  // The calendar, hidden by the frame shown, comes back.
  ASSERT_FALSE(dialog->IsCalendarShown());
  EXPECT_TRUE(PressAndRelease(*dialog, kItemCalendarButton));
  EXPECT_TRUE(dialog->IsCalendarShown());
  // Image processing in and out: the image panel takes the play panel's place.
  EXPECT_TRUE(PressAndRelease(*dialog, kItemEnterImage));
  EXPECT_TRUE(dialog->imageProcessing());
  EXPECT_TRUE(dialog->imagePanel().loaded());
  EXPECT_EQ(dialog->imagePanel().camera(), 2);
  EXPECT_TRUE(PressAndRelease(*dialog, kItemLeaveImage));
  EXPECT_FALSE(dialog->imageProcessing());
  // The bookmark button asks first (answered no here).
  messages.clear();
  EXPECT_TRUE(PressAndRelease(*dialog, kItemAddBookmark));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind(facekit::GetText(kTextAddBookmark).value_or("?"), 0), 0u) << messages[0];
}

TEST_F(ToolsPanel, ThePrintSizeDialogChoosesASize) {
  auto dialog = Make();
  CPrintSizeDlg sizes(dialog.get(), 0);
  sizes.show();
  const auto click = [&](int item) { QTest::mouseClick(&sizes, Qt::LeftButton, {}, Centre(item)); };
  click(kItemPrintSmall);
  EXPECT_TRUE(sizes.grab().save(QString::fromStdString((TestBin().parent_path() / "artefacts" / "replay-print-size.png").string())));
  click(kItemPrintOk);
  EXPECT_EQ(sizes.size(), 2);
  CPrintSizeDlg cancelled(dialog.get(), 1);
  cancelled.show();
  QTest::mouseClick(&cancelled, Qt::LeftButton, {}, Centre(kItemPrintCancel));
  EXPECT_EQ(cancelled.size(), -1);
}

TEST_F(ToolsPanel, APictureSavesUprightInEitherRowOrderOfItsDecoder) {
  // Codecs 6 and 8 decode top row first, the others bottom row first: the
  // same upright picture (bright upper half) comes either way.
  for (const bool bottomUp : {false, true}) {
    auto dialog = Make();
    fake->bottomUp = bottomUp;
    for (int row = 0; row < 24; ++row) {
      const bool upper = bottomUp ? row >= 12 : row < 12;
      std::fill_n(fake->picture.begin() + row * 32 * 3, 32 * 3, upper ? 230 : 20);
    }
    ShowFrame(*dialog);
    const std::filesystem::path file = root.path() / (bottomUp ? "bottom-up.JPG" : "top-down.JPG");
    ToolHooks hooks;
    hooks.chooseJpegPath = [&] { return std::optional<std::filesystem::path>(file); };
    dialog->SetToolHooks(hooks);
    dialog->SavePictureAsJpeg();
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> jpeg{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<uint8_t> out;
    int w = 0, h = 0;
    ASSERT_TRUE(codecs::DecodeJpeg(jpeg.data(), jpeg.size(), codecs::PixelLayout::Bgr24TopDown, out, w, h))
        << bottomUp;
    EXPECT_GT(out[static_cast<size_t>(2 * w * 3)], 200) << bottomUp;
    EXPECT_LT(out[static_cast<size_t>(21 * w * 3)], 50) << bottomUp;
  }
}

TEST_F(ToolsPanel, TheReleaseActsWhereverItHappens) {
  auto dialog = Make();
  ShowFrame(*dialog);
  EXPECT_TRUE(PressAndRelease(*dialog, kItemGoTo, QPoint(400, 300)));
  EXPECT_EQ(opened, std::vector<std::string>{"GoToTimeDlg"});
}

TEST_F(ToolsPanel, PictureToolsNeedOneScreenAFrameAndAPlainStart) {
  const int pictureTools[] = {kItemSaveJpeg, kItemPrint, kItemSearchProgram, kItemEnterImage};
  {
    // No frame yet: refused, with the text saying so.
    auto dialog = Make();
    for (int item : pictureTools) {
      messages.clear();
      EXPECT_FALSE(PressAndRelease(*dialog, item)) << item;
      EXPECT_TRUE(Said(kTextNoFrameYet)) << item;
    }
    // Four screens: print neither presses nor opens its dialog, and is drawn released.
    ShowFrame(*dialog);
    QTest::mouseClick(dialog.get(), Qt::LeftButton, {}, Centre(kItemLayout4));
    ASSERT_EQ(dialog->display().splitCount(), 4);
    for (int item : pictureTools) EXPECT_FALSE(PressAndRelease(*dialog, item)) << item;
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(facekit::ShownLook(kItemPrint), facekit::Look::Normal);
    // The others still press.
    EXPECT_TRUE(PressAndRelease(*dialog, kItemGoTo));
  }
  {
    // After a hand-over the picture tools never press, the others do.
    opened.clear();
    auto dialog = Make(true);
    ASSERT_NE(dialog->startMode(), 0);
    ShowFrame(*dialog);
    for (int item : pictureTools) EXPECT_FALSE(PressAndRelease(*dialog, item)) << item;
    EXPECT_TRUE(opened.empty()) << ::testing::PrintToString(opened);
    for (int item : {kItemGoTo, kItemViewMode, kItemBookmarks, kItemCalendarButton}) {
      EXPECT_TRUE(PressAndRelease(*dialog, item)) << item;
    }
    EXPECT_EQ(opened.size(), 3u);
  }
}

TEST_F(ToolsPanel, CursorsOverTheLayoutButtonsAndAHeldTool) {
  // 4 channels: the 9- and 16-screen buttons are refused.
  std::filesystem::create_directories(dvr::config::ConfigFilePath().parent_path());
  ASSERT_TRUE(win::WritePrivateProfileInt("System", "BD_CHANNEL", 4, dvr::config::ConfigFilePath()));
  auto dialog = Make();
  dialog->show();
  ShowFrame(*dialog);
  const std::pair<int, int> hover[] = {{kItemLayout1, kCursorButton}, {kItemLayout4, kCursorButton},
                                       {kItemLayout9, kCursorRefused}, {kItemLayout16, kCursorRefused},
                                       {kItemLarger, kCursorButton}};
  for (const auto& [item, cursor] : hover) {
    QTest::mouseMove(dialog.get(), Centre(item));
    EXPECT_EQ(dialog->cursorResource(), cursor) << item << " split " << dialog->display().splitCount();
  }
  QTest::mouseMove(dialog.get(), QPoint(300, 750));  // the status line
  EXPECT_EQ(dialog->cursorResource(), 0);
  // A held tool shows the button cursor while the mouse moves.
  QTest::mousePress(dialog.get(), Qt::LeftButton, {}, Centre(kItemGoTo));
  QTest::mouseMove(dialog.get(), Centre(kItemGoTo) + QPoint(2, 2));
  EXPECT_EQ(dialog->cursorResource(), kCursorButton);
  QTest::mouseRelease(dialog.get(), Qt::LeftButton, {}, Centre(kItemGoTo));
  // In the camera overview every layout button is refused.
  dialog->SetViewMode(1, 0);
  QTest::mouseMove(dialog.get(), Centre(kItemLayout1));
  EXPECT_EQ(dialog->cursorResource(), kCursorRefused);
}

TEST_F(ToolsPanel, TheImagePanelWorksOnTheViewsPicture) {
  auto dialog = Make();
  dialog->show();
  ShowFrame(*dialog);
  CVideoView* view = dialog->display().view(2);
  ASSERT_NE(view, nullptr);
  // A picture with a bright left half, to see the zoom.
  QImage picture(32, 24, QImage::Format_BGR888);
  picture.fill(QColor(20, 20, 20));
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 16; ++x) picture.setPixelColor(x, y, QColor(200, 200, 200));
  }
  view->ReplacePicture(picture);
  ASSERT_TRUE(PressAndRelease(*dialog, kItemEnterImage));
  ASSERT_TRUE(dialog->imagePanel().loaded());
  const auto blueAt = [&](int x, int y) { return view->frame().picture.pixelColor(x, y).blue(); };
  const auto click = [&](int item) { QTest::mouseClick(dialog.get(), Qt::LeftButton, {}, Centre(item)); };

  click(kItemBrighter);
  EXPECT_EQ(blueAt(0, 0), 210);  // + 5 % of 200
  EXPECT_EQ(blueAt(31, 0), 21);
  click(kItemUnchanged);
  EXPECT_EQ(blueAt(0, 0), 200);
  click(kItemBlur);
  EXPECT_EQ(blueAt(16, 5), (3 * 200 + 6 * 20 + 4) / 9);  // the column beside the edge
  click(kItemUndo);
  EXPECT_EQ(blueAt(16, 5), 20);

  // Zoom: the button starts the region selection, a rectangle drawn in the
  // view over the bright half fills the picture with it.
  click(kItemZoom);
  ASSERT_TRUE(dialog->imagePanel().zoomSelection());
  EXPECT_TRUE(dialog->display().regionSelection());
  EXPECT_EQ(dialog->cursorResource(), kCursorRegion);
  const QSize shown = view->size();
  QTest::mousePress(view, Qt::LeftButton, {}, QPoint(1, 1));
  QTest::mouseMove(view, QPoint(shown.width() / 4, shown.height() / 2));
  QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(shown.width() / 4, shown.height() / 2));
  EXPECT_EQ(blueAt(31, 23), 200);
  EXPECT_EQ(dialog->imagePanel().stack().steps().size(), 1u);
  // Another button ends the selection.
  click(kItemGrey);
  EXPECT_FALSE(dialog->imagePanel().zoomSelection());
  EXPECT_FALSE(dialog->display().regionSelection());
  dialog->Grab(TestBin().parent_path() / "artefacts" / "replay-image-panel.png");
}

// A program folder with the skin and a stand-in program that writes its
// arguments, one a line, to <name>.args.
std::filesystem::path StandInFolder(const std::filesystem::path& folder, const std::string& program) {
  std::filesystem::create_directories(folder);
  std::filesystem::create_symlink(TestBin() / "skin", folder / "skin");
  const std::filesystem::path script = folder / program;
  std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  return folder;
}

std::vector<std::string> ArgumentsOf(const std::filesystem::path& program) {
  const std::filesystem::path file = program.string() + ".args";
  for (int i = 0; i < 200 && !std::filesystem::exists(file); ++i) QTest::qWait(10);
  QTest::qWait(50);
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(ToolsPanel, TheSearchProgramGetsTheFrameDumpAndOneArgumentPerSwitch) {
  const std::filesystem::path folder = StandInFolder(root.path() / "program folder", "Sifterm");
  auto dialog = Make(false, folder);
  ShowFrame(*dialog);
  // A backup folder with blanks (and a would-be switch) stays one value.
  const std::filesystem::path backup = root.path() / "my backup /o1";
  ASSERT_TRUE(PressAndRelease(*dialog, kItemSearchProgram));
  const std::vector<std::string> args = ArgumentsOf(folder / "Sifterm");
  ASSERT_EQ(args.size(), 5u) << ::testing::PrintToString(args);
  EXPECT_EQ(args[0], "/d20260328235910");
  EXPECT_EQ(args[1], "/c2");
  EXPECT_EQ(args[2], "/a0000FFFF");  // 16 channels of the admin's mask
  EXPECT_EQ(args[3], "/p");          // the local recordings
  EXPECT_EQ(args[4], "/o1");
  const dvr::records::SifterStart start = dvr::records::ParseSifterStart(args);
  EXPECT_EQ(start.startCamera, 2);
  EXPECT_EQ(start.date, "20260328235910");

  // The dump: its header and the picture bottom row first.
  std::ifstream in(win::SystemRoot() / "temp" / "c.tmp", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_EQ(bytes.size(), 64u + 32u * 24u * 3u);
  dvr::records::tagSEARCH_FRAME_HEADER header{};
  std::memcpy(&header, bytes.data(), sizeof header);
  EXPECT_EQ(header.time.wSecond, 10);
  EXPECT_EQ(header.camera, 2u);
  EXPECT_EQ(header.codec, static_cast<uint32_t>('N'));
  EXPECT_EQ(header.dataLength, 32u * 24u * 3u);
  EXPECT_EQ(header.textFlag, 0u);
  EXPECT_EQ(header.width, 32);
  EXPECT_EQ(header.height, 24u);
  EXPECT_EQ(header.keyFlag, 1u);
  EXPECT_EQ(header.listFlag, 1u);
  EXPECT_EQ(static_cast<uint8_t>(bytes[64]), 0x80);  // the fake's grey picture

  // A frame with an overlay text: the dump carries it burnt in (text flag 0).
  fake->text = "TOTAL";
  ShowFrame(*dialog);
  ASSERT_TRUE(PressAndRelease(*dialog, kItemSearchProgram));
  std::ifstream withText(win::SystemRoot() / "temp" / "c.tmp", std::ios::binary);
  const std::string burnt{std::istreambuf_iterator<char>(withText), std::istreambuf_iterator<char>()};
  ASSERT_EQ(burnt.size(), bytes.size());
  std::memcpy(&header, burnt.data(), sizeof header);
  EXPECT_EQ(header.textFlag, 0u);
  EXPECT_NE(burnt.substr(64), bytes.substr(64)) << "the text burnt into the picture";

  // Through the shared parser, a folder with blanks and a slash stays whole.
  SifterLaunch launch;
  launch.database = backup.string();
  const std::vector<std::string> withFolder = SifterLaunchArguments(launch);
  EXPECT_EQ(dvr::records::ParseSifterStart(withFolder).backupFolder, backup.string());
  EXPECT_FALSE(dvr::records::ParseSifterArguments(withFolder).exportAllowed);
}

TEST_F(ToolsPanel, OutsideToolsStartFromTheProgramFolderOrSayWhyNot) {
  {
    auto dialog = Make();  // the test programs' folder holds neither tool
    EXPECT_TRUE(PressAndRelease(*dialog, kItemBackupTool));
    EXPECT_TRUE(Said(kTextBackupToolFailed));
    EXPECT_TRUE(PressAndRelease(*dialog, kItemVerifyTool));
    EXPECT_TRUE(Said(kTextVerifyToolFailed));
  }
  messages.clear();
  const std::filesystem::path folder = StandInFolder(root.path() / "tools", "Safekeep");
  auto dialog = Make(false, folder);
  EXPECT_TRUE(PressAndRelease(*dialog, kItemBackupTool));
  EXPECT_EQ(ArgumentsOf(folder / "Safekeep"), std::vector<std::string>{"/R0000FFFF"});
  EXPECT_FALSE(Said(kTextBackupToolFailed));

  // Without the built-in burner the CD program of the settings starts, as a
  // program with no arguments; one that cannot start says so.
  const std::filesystem::path settings = dvr::config::ConfigFilePath();
  std::filesystem::create_directories(settings.parent_path());
  ASSERT_TRUE(win::WritePrivateProfileInt("SYSTEM", "CDBURN_XP_USE", 0, settings));
  StandInFolder(root.path() / "burner", "cd-burner");
  ASSERT_TRUE(win::WritePrivateProfileString("SYSTEM", "CDBURN", (root.path() / "burner" / "cd-burner").string(), settings));
  EXPECT_TRUE(PressAndRelease(*dialog, kItemBurnCd));
  EXPECT_TRUE(ArgumentsOf(root.path() / "burner" / "cd-burner").empty());
  EXPECT_TRUE(std::filesystem::exists(root.path() / "burner" / "cd-burner.args"));
  EXPECT_FALSE(Said(kTextCdProgramFailed));
  ASSERT_TRUE(win::WritePrivateProfileString("SYSTEM", "CDBURN", (root.path() / "no such burner").string(), settings));
  EXPECT_TRUE(PressAndRelease(*dialog, kItemBurnCd));
  EXPECT_TRUE(Said(kTextCdProgramFailed));
}

}  // namespace
}  // namespace replay
