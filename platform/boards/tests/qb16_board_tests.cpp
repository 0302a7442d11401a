#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <QApplication>
#include <QImage>
#include <QWidget>

#include "platform/boards/qb16_board.h"

namespace boards {
namespace {

const std::filesystem::path kVariants = DVR_BOARD_VARIANTS;

QApplication& App() {
  static int argc = 1;
  static char name[] = "qb16_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

void CloseWidget(QB16_HANDLE window) { delete static_cast<QWidget*>(window); }

// The state of the library the board bound, read through its own entry.
tagQB16_BOARD_STATE StateOf(const CQB16Board& board) {
  SharedLibrary library;
  tagQB16_BOARD_STATE state{};
  decltype(&::QB16_GetBoardState) get = nullptr;
  if (library.Open(board.libraryFile()) && Resolve(library, "QB16_GetBoardState", get))
    get(&state);
  return state;
}

QB16_HANDLE CreateIn(CQB16Board& board, QWidget& parent, int videoSort) {
  return board.Create("OverlayWnd", QB16_WINDOW_STYLE, tagQB16_RECT{}, &parent, videoSort);
}

struct ChoiceCase {
  const char* folder;  // under the variants; empty: the program folder
  int videoSort;
  const char* loaded;  // empty: the binding fails
  int first;
};

TEST(QB16Board, ChoosesTheLibraryAndNeedsEveryEntryOfItsGeneration) {
  App();
  const ChoiceCase cases[] = {
      {"", 0, "DVR_QB16.so", 1},
      {"", 1, "DVR_QB16.so", 1},
      {"qb16_second", 1, "TERVIK_QB16CH_PAL.so", 0},
      {"qb16_second", 0, "TERVIK_QB16CH.so", 0},
      // QB16_GetOSDColor is never called, yet the first library needs it.
      {"qb16_no_osd_color", 0, "", 0},
      {"no_such_folder", 0, "", 0},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + " sort " + std::to_string(c.videoSort));
    QWidget parent;
    CQB16Board board(*c.folder ? kVariants / c.folder : std::filesystem::path(), CloseWidget);
    const QB16_HANDLE window = CreateIn(board, parent, c.videoSort);
    EXPECT_EQ(window != nullptr, *c.loaded != 0);
    EXPECT_EQ(board.IsBound(), *c.loaded != 0);
    EXPECT_EQ(board.libraryFile().filename().string(), c.loaded);
    EXPECT_EQ(board.IsFirstLibrary(), c.first);
    if (!window) continue;
    EXPECT_EQ(static_cast<QWidget*>(window)->parentWidget(), &parent);
    EXPECT_EQ(static_cast<QWidget*>(window)->objectName(), "OverlayWnd");
    // The division goes through the generation's own spelling.
    board.SetVideoDivision(2, 8);
    const tagQB16_BOARD_STATE state = StateOf(board);
    EXPECT_EQ(state.videoSort, c.videoSort);
    EXPECT_EQ(state.division, 2);
    EXPECT_EQ(state.start, 8);
  }
}

TEST(QB16Board, ForwardsColoursStartAndStopAndAnswersDefaultsWhileUnbound) {
  App();
  CQB16Board unbound(kVariants / "no_such_folder");
  EXPECT_EQ(unbound.GetBrightness(0), -1);
  EXPECT_EQ(unbound.GetSaturationU(0), -1);
  EXPECT_EQ(unbound.StartVideo(), 0);
  EXPECT_EQ(unbound.StopVideo(), 0);
  unbound.SetHue(0, 5);  // does nothing

  QWidget parent;
  CQB16Board board({}, CloseWidget);
  ASSERT_NE(CreateIn(board, parent, 0), nullptr);
  board.SetBrightness(3, 110);
  board.SetContrast(3, 120);
  board.SetSaturationU(3, 130);
  board.SetSaturationV(3, 131);
  board.SetHue(3, 140);
  board.SetBrightness(16, 1);  // the board has 16 cameras
  EXPECT_EQ(board.GetBrightness(3), 110);
  EXPECT_EQ(board.GetContrast(3), 120);
  EXPECT_EQ(board.GetSaturationU(3), 130);
  EXPECT_EQ(board.GetHue(3), 140);
  EXPECT_EQ(board.GetBrightness(16), -1);
  EXPECT_EQ(StateOf(board).saturationV[3], 131);
  EXPECT_EQ(board.StartVideo(), 1);
  EXPECT_EQ(StateOf(board).started, 1);
  board.UpdateWindow();
  EXPECT_EQ(StateOf(board).updates, 1);
  EXPECT_EQ(board.StopVideo(), 1);
  EXPECT_EQ(StateOf(board).started, 0);
  board.DestroyWindow();
  EXPECT_EQ(StateOf(board).windowCreated, 0);
}

TEST(QB16Board, DrawsATestPictureIntoEachCellOfTheDivisionOnceStarted) {
  App();
  QWidget parent;
  parent.resize(400, 400);
  CQB16Board board({}, CloseWidget);
  auto* window = static_cast<QWidget*>(CreateIn(board, parent, 0));
  ASSERT_NE(window, nullptr);
  window->setGeometry(0, 0, 400, 400);
  const QRgb key = qRgb(16, 0, 16);
  window->setAutoFillBackground(true);
  QPalette palette = window->palette();
  palette.setColor(QPalette::Window, QColor(key));
  window->setPalette(palette);
  EXPECT_EQ(window->grab().toImage().pixel(50, 50), key);  // stopped: the key colour shows
  board.SetVideoDivision(1, 0);  // four cells
  board.StartVideo();
  const QImage picture = window->grab().toImage();
  for (const QPoint corner : {QPoint(5, 5), QPoint(205, 5), QPoint(5, 205), QPoint(205, 205)})
    EXPECT_NE(picture.pixel(corner), key) << corner.x() << "," << corner.y();
  // Each camera has its own colour.
  EXPECT_NE(picture.pixel(195, 195), picture.pixel(395, 395));
  board.StopVideo();
}

}  // namespace
}  // namespace boards
