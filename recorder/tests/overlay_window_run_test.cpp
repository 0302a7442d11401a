// The recorder with the live-video overlay board: the board's window on the
// main window follows the split and page and shows the board's pictures in
// the cells under the views' titles (kept as a picture under build/artefacts).
#include <QImage>

#include "common/config/config_file.h"
#include "recorder/tests/overlay_board_state.h"
#include "recorder/tests/recorder_fixture.h"
#include "recorder/ui/recorder_dlg.h"

namespace recorder {
namespace {

using testing::BoardState;
using testing::PumpUntil;
using testing::TestBin;

class RecorderOverlayWindow : public testing::RecorderTest {};

TEST_F(RecorderOverlayWindow, TheBoardDrawsEveryCameraOfTheSplitIntoItsWindow) {
  Prepare(16);
  ASSERT_TRUE(dvr::config::ConfigFile().WriteInt("System", "BD_OVERLAY", 1));
  CRecorderDlg dialog(1, TestBin());
  ASSERT_TRUE(dialog.StartUp());
  dialog.show();
  CRecorderCore& core = dialog.core();
  ASSERT_TRUE(core.UseOverlayBoard());
  QWidget* window = core.overlayWindow().window();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->parentWidget(), &dialog);
  EXPECT_EQ(window->objectName(), "OverlayWnd");
  ASSERT_TRUE(PumpUntil([&] { return BoardState(core).started == 1; }, 5000));

  ASSERT_EQ(core.SetSplit(6, 2), 1);
  EXPECT_EQ(BoardState(core).division, 2);
  EXPECT_EQ(BoardState(core).start, 8);
  ASSERT_EQ(core.SetSplit(16, 0), 1);
  EXPECT_EQ(BoardState(core).division, 5);
  EXPECT_EQ(BoardState(core).start, 0);
  const QRect screen = window->geometry();
  EXPECT_FALSE(screen.isEmpty());

  const int frames = BoardState(core).frames;
  PumpUntil([&] { return BoardState(core).frames > frames + 2; }, 3000);
  const QImage picture = dialog.grab().toImage();
  // Every cell shows a picture of the board, none the bare key colour.
  for (int camera = 0; camera < 16; ++camera) {
    const QPoint inCell = screen.topLeft() + QPoint((camera % 4) * screen.width() / 4 + 6,
                                                    (camera / 4) * screen.height() / 4 + 6);
    EXPECT_NE(picture.pixel(inCell), qRgb(16, 0, 16)) << camera;
  }
  // The views' titles ("1 : CAM 1", red) lie over the board's pictures.
  int red = 0;
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < screen.width() / 4; ++x) {
      const QColor c = picture.pixelColor(screen.topLeft() + QPoint(x, y));
      red += c.red() > 200 && c.green() < 40 && c.blue() < 40;  // not the test picture
    }
  EXPECT_GT(red, 20);
  const std::filesystem::path folder = TestBin().parent_path() / "artefacts";
  std::filesystem::create_directories(folder);
  EXPECT_TRUE(picture.save(QString::fromStdString((folder / "recorder-overlay-split16.png").string())));
  dialog.ExitAndClose(0);
  EXPECT_EQ(core.overlayWindow().window(), nullptr);
}

// A 32-channel system's pages of splits 6 and 10 start elsewhere; the board
// follows the core's page.
TEST_F(RecorderOverlayWindow, ThirtyTwoChannelsTellTheBoardTheirPagesFirstCameras) {
  Prepare(32);
  ASSERT_TRUE(dvr::config::ConfigFile().WriteInt("System", "BD_OVERLAY", 1));
  CRecorderDlg dialog(1, TestBin());
  ASSERT_TRUE(dialog.StartUp());
  CRecorderCore& core = dialog.core();
  ASSERT_TRUE(core.UseOverlayBoard());
  EXPECT_EQ(core.viewCount(), 33);
  struct Case {
    int split, page, division, start;
  };
  for (const Case& c : {Case{6, 1, 2, 6}, Case{10, 2, 4, 20}, Case{16, 1, 5, 1}, Case{33, 0, 6, 0}}) {
    ASSERT_EQ(core.SetSplit(c.split, c.page), 1) << c.split;
    EXPECT_EQ(BoardState(core).division, c.division) << c.split << "/" << c.page;
    EXPECT_EQ(BoardState(core).start, c.start) << c.split << "/" << c.page;
  }
  dialog.ExitAndClose(0);
}

}  // namespace
}  // namespace recorder
