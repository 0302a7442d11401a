// The calendar and the timeline over the real engine on the shared
// recording (2026-03-28 23:58 to 03-29 00:02, four cameras): the recorded
// days are marked and a day click selects the day; the recorded hours are
// drawn in their cause's colour for the cameras the user may see; a click on
// a recorded hour selects its first recorded minute and shows it (on every
// camera of a four-screen split once play steps on); a click on a minute
// moves there; the rows of a camera outside the user's mask stay empty and
// deaf.
#include <gtest/gtest.h>

#include <QTableView>
#include <QTest>

#include <algorithm>
#include <set>

#include "platform/facekit/facekit.h"
#include "replay/tests/calendar_point.h"
#include "replay/tests/recorded_window.h"

namespace replay {
namespace {

using testing::DayPoint;

class Navigation : public testing::RecordedWindowTest {
 protected:
  std::unique_ptr<CReplayDlg> MakeShown(const std::string& user = "admin") {
    auto dialog = Make(user);
    dialog->show();
    return dialog;
  }
  static QColor Pixel(CReplayDlg& dialog, const QRect& cell) {
    return dialog.grab().toImage().pixelColor(cell.center());
  }
  static void Click(QWidget* widget, QPoint point) { QTest::mouseClick(widget, Qt::LeftButton, {}, point); }
  // The time of a view's frame as hh:mm.
  static int MinuteOf(const CVideoView* view) {
    const win::SYSTEMTIME& t = view->frame().header.time;
    return t.wHour * 60 + t.wMinute;
  }
};

TEST_F(Navigation, TheCalendarMarksTheRecordedDaysAndADayClickSelectsIt) {
  auto dialog = MakeShown();
  ASSERT_EQ(dialog->ReceiveJump("2026032823590000"), JumpResult::kShown);
  CImageCalc& calendar = dialog->calendar();
  EXPECT_EQ(calendar.dateText(), "2026-3-28");
  EXPECT_EQ(calendar.selectedDate(), QDate(2026, 3, 28));
  for (int day = 1; day <= 31; ++day) {
    EXPECT_EQ(calendar.marked(day - 1), day == 28 || day == 29) << "March " << day;
  }
  // A frame shown hides the calendar; the tools panel shows it again.
  EXPECT_FALSE(dialog->IsCalendarShown());
  dialog->ShowCalendar(true);

  auto* days = calendar.findChild<QTableView*>();
  ASSERT_NE(days, nullptr);
  Click(days->viewport(), DayPoint(calendar, 29));
  EXPECT_EQ(dialog->selectedDay(), 29);
  EXPECT_EQ(calendar.dateText(), "2026-3-29");
  EXPECT_EQ(dialog->timeline().selectedHour(), -1);  // a new day clears the selection
  const QColor midnight = Pixel(*dialog, dialog->timeline().HourCell(0, 0));
  EXPECT_EQ(midnight, *CellColor(static_cast<uint8_t>(dialog->engine().GetHourCell(0, 0))));

  calendar.setCurrentPage(2026, 4);  // a month without recordings
  for (int i = 0; i < 31; ++i) EXPECT_FALSE(calendar.marked(i)) << "April " << i + 1;
  calendar.setCurrentPage(2026, 3);
  EXPECT_TRUE(calendar.marked(27));
  EXPECT_TRUE(calendar.marked(28));
  EXPECT_FALSE(calendar.marked(26));
  EXPECT_FALSE(calendar.marked(29));
}

TEST_F(Navigation, AnHourClickShowsItsFirstRecordedMinuteAndAMinuteClickMovesThere) {
  auto dialog = MakeShown();
  ASSERT_EQ(dialog->ReceiveJump("2026032823590000"), JumpResult::kShown);
  CTimeline& timeline = dialog->timeline();
  EXPECT_EQ(timeline.GetGroup(), 0);
  EXPECT_EQ(timeline.rowCameras(), (std::array<int, 4>{0, 1, 2, 3}));
  EXPECT_EQ(timeline.selectedHour(), 23);
  EXPECT_EQ(timeline.selectedMinute(), 59);

  // Every camera recorded continuously in hour 23 and nothing before.
  const QImage picture = dialog->grab().toImage();
  for (int row = 0; row < 4; ++row) {
    const int value = dialog->engine().GetHourCell(23, row);
    ASSERT_TRUE(IsRecordedCell(static_cast<uint8_t>(value))) << "camera " << row;
    EXPECT_EQ(value, 1) << "camera " << row << ": continuous recording";
    // The selected cell carries the red mark in its middle: look beside it.
    const QRect cell = timeline.HourCell(row, 23);
    EXPECT_EQ(picture.pixelColor(cell.left() + 1, cell.top() + 1), *CellColor(1)) << "camera " << row;
    EXPECT_NE(picture.pixelColor(timeline.HourCell(row, 22).center()), *CellColor(1)) << "camera " << row;
  }

  // Four screens: a click on camera 2's hour selects the first recorded
  // minute and shows it; stepping on shows the other cameras of that minute.
  dialog->display().ShowCameras(4, {0, 1, 2, 3});
  std::array<uint8_t, 60> minutes{};
  ASSERT_TRUE(dialog->engine().LoadMinuteInformation(23, 2, minutes));
  const int first = static_cast<int>(std::find_if(minutes.begin(), minutes.end(),
                                                  [](uint8_t m) { return IsRecordedCell(m); }) - minutes.begin());
  ASSERT_LT(first, 60);
  Click(dialog.get(), timeline.HourCell(2, 23).center());
  EXPECT_EQ(timeline.selectedRow(), 2);
  EXPECT_EQ(timeline.selectedHour(), 23);
  EXPECT_EQ(timeline.selectedMinute(), first);
  EXPECT_EQ(dialog->currentCamera(), 2);
  EXPECT_EQ(dialog->display().splitCount(), 4);  // the split stays
  EXPECT_EQ(MinuteOf(dialog->display().view(2)), 23 * 60 + first);
  std::set<int> cameras;
  for (int step = 0; step < 40 && cameras.size() < 4; ++step) {
    dialog->engine().StepForward(0);
    dialog->DrainFrames();
    for (int view = 0; view < 4; ++view) {
      if (MinuteOf(dialog->display().view(view)) == 23 * 60 + first) cameras.insert(view);
    }
  }
  EXPECT_EQ(cameras.size(), 4u) << "the minute shown on every camera";

  // A marked minute moves there; an unmarked one does nothing.
  Click(dialog.get(), timeline.MinuteCell(59).center());
  EXPECT_EQ(timeline.selectedMinute(), 59);
  EXPECT_EQ(MinuteOf(dialog->display().view(2)), 23 * 60 + 59);
  if (first > 0) {
    Click(dialog.get(), timeline.MinuteCell(0).center());
    EXPECT_EQ(timeline.selectedMinute(), 59);
  }

  // One screen: the camera clicked is shown alone.
  dialog->display().ShowSingle(0);
  Click(dialog.get(), timeline.HourCell(3, 23).center());
  EXPECT_EQ(dialog->display().splitCount(), 1);
  EXPECT_TRUE(dialog->display().view(3)->isVisible());
  EXPECT_FALSE(dialog->display().view(0)->isVisible());
  EXPECT_EQ(MinuteOf(dialog->display().view(3)), 23 * 60 + first);

  // The picture of the main window with its calendar and timeline.
  dialog->ShowCalendar(true);
  EXPECT_TRUE(dialog->Grab(Artefacts() / "replay-calendar-timeline.png"));
}

TEST_F(Navigation, ARowOfACameraOutsideTheUsersMaskStaysEmptyAndDeaf) {
  AddCameraZeroUser();
  auto dialog = MakeShown("one");
  ASSERT_EQ(dialog->ReceiveJump("2026032823590000"), JumpResult::kShown);
  CTimeline& timeline = dialog->timeline();
  const QRect permitted = timeline.HourCell(0, 23), refused = timeline.HourCell(1, 23);
  const QImage picture = dialog->grab().toImage();
  EXPECT_EQ(picture.pixelColor(permitted.left() + 1, permitted.top() + 1), *CellColor(1));
  EXPECT_NE(picture.pixelColor(refused.center()), *CellColor(1));

  const int shownBefore = MinuteOf(dialog->display().view(0));
  Click(dialog.get(), refused.center());
  EXPECT_EQ(timeline.selectedRow(), 0);  // still the jump's selection
  EXPECT_EQ(dialog->currentCamera(), 0);
  EXPECT_EQ(MinuteOf(dialog->display().view(0)), shownBefore);
  EXPECT_FALSE(dialog->display().view(1)->isVisible());
}

}  // namespace
}  // namespace replay
