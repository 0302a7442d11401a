// The thumbnail search (view mode 2) on the shared recording, driven by
// double clicks on its views: the day's hours, an hour's ten-minute blocks,
// a block's minutes, then the camera alone at the minute clicked; a right
// double click goes back a level, the timeline's hour starts a search of
// another camera, and views without a found frame refuse the finer level.
// The grid's cells as a table.
#include <gtest/gtest.h>

#include <QTest>

#include "platform/facekit/facekit.h"
#include "platform/recstore/mp4db.h"
#include "replay/display_layout.h"
#include "replay/tests/recorded_window.h"

namespace replay {
namespace {

TEST(ThumbnailGrid, CellsOfTheThreeLevels) {
  const QRect area(8, 28, 720, 576);
  const std::vector<QRect> hours = ThumbnailGrid(area, 24, 6);
  ASSERT_EQ(hours.size(), 24u);
  // 4 rows: cell height (576 - 2) / 4 = 143, pictures 95 high; width (720 - 6) / 6 = 119.
  EXPECT_EQ(hours[0], QRect(9, 29, 119, 95));
  EXPECT_EQ(hours[1], QRect(129, 29, 119, 95));
  EXPECT_EQ(hours[6], QRect(9, 29 + 143, 119, 95));
  EXPECT_EQ(hours[23].right(), 9 + 6 * 120 - 2);
  const std::vector<QRect> blocks = ThumbnailGrid(area, 6, 3);
  EXPECT_EQ(blocks[4], QRect(9 + 240, 29 + 287, 239, 191));
  // Ten minutes: 2 rows of 5, each picture 20 pixels less high.
  const std::vector<QRect> minutes = ThumbnailGrid(area, 10, 5);
  EXPECT_EQ(minutes[0], QRect(9, 29, 143, 191 - 20));
  EXPECT_EQ(minutes[5].top(), 29 + 191 - 20 + 96);
  for (const auto& grid : {hours, blocks, minutes}) {
    for (const QRect& cell : grid) EXPECT_TRUE(area.contains(cell)) << cell.x() << "," << cell.y();
  }
  EXPECT_TRUE(ThumbnailGrid(area, 0, 5).empty());
}

class ThumbnailSearch : public testing::RecordedWindowTest {
 protected:
  static int MinuteOf(const CVideoView* view) {
    if (!view->HasFrame()) return -1;
    return view->frame().header.time.wHour * 60 + view->frame().header.time.wMinute;
  }
  // Whether camera 0 recorded the minute: the recording's first minute
  // follows how long the recorder took to start.
  static bool Recorded(int hour, int minute) {
    recstore::CMP4DB db;
    uint8_t day[768] = {}, minutes[60] = {};
    const bool found = db.OpenSearchDataBase() == 1 &&
                       db.GetDateInformation(2026, 3, 28, day, recstore::kDayMapCameraMajor, 0) &&
                       db.GetMinuteInfomation(hour, 0, minutes, 0) && minutes[minute] != 0;
    db.CloseSearchDataBase();
    return found;
  }
  static void DoubleClick(QWidget* view, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseDClick(view, button, {}, view->rect().center());
  }
};

TEST_F(ThumbnailSearch, FromTheDaysHoursDownToOneMinuteAndBack) {
  auto dialog = Make();
  dialog->show();
  dialog->SelectDate(2026, 3, 28);
  dialog->SetViewMode(2, 0);
  CThumbnailSearch& search = dialog->thumbnails();
  CDisplayManager& display = dialog->display();
  ASSERT_EQ(search.level(), 0);
  EXPECT_EQ(dialog->modeCaption(), " Tryb 24 godziny");
  EXPECT_EQ(display.splitCount(), 24);
  for (int hour = 0; hour < 24; ++hour) {
    EXPECT_EQ(search.hourFound(hour), hour == 23) << hour;
    EXPECT_EQ(display.view(hour)->HasFrame(), hour == 23) << hour;
    EXPECT_TRUE(display.view(hour)->isVisible()) << hour;
  }
  EXPECT_EQ(display.view(23)->frame().header.camera, 0);
  EXPECT_EQ(display.EmptyLabel(5), "5 h");
  EXPECT_TRUE(dialog->Grab(Artefacts() / "replay-thumbnails-hours.png"));

  // A view without a frame refuses the finer level.
  DoubleClick(display.view(5));
  EXPECT_EQ(search.level(), 0);
  DoubleClick(display.view(23));
  ASSERT_EQ(search.level(), 1);
  EXPECT_EQ(dialog->modeCaption(), " Tryb 10 minut  ");
  EXPECT_FALSE(display.view(6)->isVisible());
  for (int block = 0; block < 6; ++block) EXPECT_EQ(search.blockFound(block), block == 5) << block;
  EXPECT_EQ(MinuteOf(display.view(5)) / 10, 23 * 6 + 5);

  DoubleClick(display.view(5));
  ASSERT_EQ(search.level(), 2);
  EXPECT_EQ(dialog->modeCaption(), " Tryb 1 minuta ");
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(search.minuteFound(i)) << i;  // all ten, recorded or not
  EXPECT_EQ(MinuteOf(display.view(8)), Recorded(23, 58) ? 23 * 60 + 58 : -1);
  EXPECT_EQ(MinuteOf(display.view(9)), 23 * 60 + 59);
  EXPECT_FALSE(display.view(0)->HasFrame());
  EXPECT_TRUE(dialog->Grab(Artefacts() / "replay-thumbnails-minutes.png"));

  // Back a level with a right double click, and down again.
  DoubleClick(display.view(9), Qt::RightButton);
  ASSERT_EQ(search.level(), 1);
  DoubleClick(display.view(5));
  ASSERT_EQ(search.level(), 2);

  // The minute: camera 0 alone at 23:59, to play as usual.
  DoubleClick(display.view(9));
  ASSERT_EQ(search.level(), 3);
  EXPECT_EQ(display.splitCount(), 1);
  EXPECT_TRUE(display.view(0)->isVisible());
  EXPECT_EQ(MinuteOf(display.view(0)), 23 * 60 + 59);

  // The split panel's button 52 goes back a level for the selected view.
  display.SelectView(0);
  QRect smaller;
  ASSERT_TRUE(facekit::GetItemRect(kItemLarger, smaller));
  QTest::mouseClick(dialog.get(), Qt::LeftButton, {}, smaller.center());
  EXPECT_EQ(search.level(), 2);

  // The timeline's hour of another camera starts over with that camera.
  QTest::mouseClick(dialog.get(), Qt::LeftButton, {}, dialog->timeline().HourCell(2, 23).center());
  EXPECT_EQ(search.level(), 0);
  EXPECT_EQ(search.camera(), 2);
  EXPECT_EQ(display.view(23)->frame().header.camera, 2);

  // Back to playback: the usual single screen.
  dialog->SetViewMode(0, 0);
  EXPECT_EQ(display.splitCount(), 1);
  EXPECT_EQ(display.thumbnailLevel(), -1);
}

}  // namespace
}  // namespace replay
