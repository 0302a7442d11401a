// Navigation over a recording of three days (the 27th, 28th and 30th of
// March): the calendar marks exactly those days, a day click selects one,
// and on the 28th the timeline draws the motion camera's 10:15 minute in the
// event colour and the continuous camera's minutes in the continuous colour.
#include <gtest/gtest.h>

#include <QTableView>
#include <QTest>

#include "replay/engine_adapter.h"
#include "replay/tests/calendar_point.h"
#include "replay/tests/replay_fixture.h"
#include "replay/tests/three_day_recording.h"
#include "replay/timeline_rules.h"
#include "replay/ui/replay_dlg.h"
#include "platform/win/message_box.h"

namespace replay {
namespace {

using testing::DayPoint;

namespace fs = std::filesystem;

// Whether a cell of the window's picture is drawn in a colour (marks of the
// selection may cover part of it).
bool CellHolds(const QImage& picture, const QRect& cell, const QColor& colour) {
  int hits = 0;
  for (int y = cell.top(); y <= cell.bottom(); ++y) {
    for (int x = cell.left(); x <= cell.right(); ++x) hits += picture.pixelColor(x, y) == colour;
  }
  return hits * 3 >= cell.width() * cell.height();
}


class ThreeDayNavigation : public testing::PrivateCopyTest {
 protected:
  void SetUp() override {
    CopyRecording(testing::ThreeDays(), "replay-three-days");
    testing::App();
    win::SetMessageBoxPresenter([](std::string_view, std::string_view, win::UINT) { return std::optional<int>(win::IDOK); });
  }
  void TearDown() override {
    win::SetMessageBoxPresenter({});
    PrivateCopyTest::TearDown();
  }
};

TEST_F(ThreeDayNavigation, MarkedDaysAndTheColoursOfMotionAndContinuousMinutes) {
  ReplayOptions options;
  options.command.user = "admin";
  options.programFolder = testing::TestBin();
  CReplayDlg dialog(std::make_unique<CEngineAdapter>(), options);
  ASSERT_TRUE(dialog.StartUp());
  dialog.show();
  dialog.SelectDate(2026, 3, 27);
  ASSERT_TRUE(dialog.MarkRecordedDays(2026, 3));
  CImageCalc& calendar = dialog.calendar();
  for (int day = 1; day <= 31; ++day) {
    EXPECT_EQ(calendar.marked(day - 1), day == 27 || day == 28 || day == 30) << "March " << day;
  }
  auto* days = calendar.findChild<QTableView*>();
  ASSERT_NE(days, nullptr);
  calendar.setCurrentPage(2026, 3);
  QTest::mouseClick(days->viewport(), Qt::LeftButton, {}, DayPoint(calendar, 28));
  ASSERT_EQ(dialog.selectedDay(), 28);

  // Hour 10: recorded by both cameras; camera 1's only on motion.
  CTimeline& timeline = dialog.timeline();
  ASSERT_TRUE(IsRecordedCell(static_cast<uint8_t>(dialog.engine().GetHourCell(10, 0))));
  ASSERT_TRUE(IsRecordedCell(static_cast<uint8_t>(dialog.engine().GetHourCell(10, testing::kMotionCamera))));
  std::array<uint8_t, 60> continuous{}, motion{};
  ASSERT_TRUE(dialog.engine().LoadMinuteInformation(10, 0, continuous));
  ASSERT_TRUE(dialog.engine().LoadMinuteInformation(10, testing::kMotionCamera, motion));
  EXPECT_EQ(continuous[14], 1);
  EXPECT_EQ(continuous[15], 1);
  EXPECT_EQ(motion[15], 6) << "the motion minute";
  EXPECT_FALSE(IsRecordedCell(motion[13]));

  // Drawn: a click on camera 1's hour 10 shows its minutes, then camera 0's.
  QTest::mouseClick(&dialog, Qt::LeftButton, {}, timeline.HourCell(testing::kMotionCamera, 10).center());
  ASSERT_EQ(timeline.selectedHour(), 10);
  QImage picture = dialog.grab().toImage();
  const QRect minute15 = timeline.MinuteCell(15);
  EXPECT_TRUE(CellHolds(picture, minute15, *CellColor(6)));
  EXPECT_FALSE(CellHolds(picture, timeline.MinuteCell(13), *CellColor(6)));
  dialog.ShowCalendar(true);
  const fs::path artefacts = testing::TestBin().parent_path() / "artefacts";
  fs::create_directories(artefacts);
  EXPECT_TRUE(dialog.Grab(artefacts / "replay-three-days-motion.png"));
  QTest::mouseClick(&dialog, Qt::LeftButton, {}, timeline.HourCell(0, 10).center());
  picture = dialog.grab().toImage();
  // Its first minute (14) is selected and marked; the next in plain colour.
  EXPECT_EQ(timeline.selectedMinute(), 14);
  EXPECT_TRUE(CellHolds(picture, timeline.MinuteCell(15), *CellColor(1)));
}

}  // namespace
}  // namespace replay
