// The go-to-time dialog: the entries it preselects from the main window (or
// the local time) and the time they stand for; over the shared recording,
// OK jumps to the time and camera, and refuses a camera the user may not
// see (skin text 61) and an hour without recording (skin text 39).
#include <gtest/gtest.h>

#include <QTest>

#include "platform/facekit/facekit.h"
#include "replay/go_to_time.h"
#include "replay/tests/recorded_window.h"
#include "replay/ui/go_to_time_dlg.h"

namespace replay {
namespace {


win::SYSTEMTIME Now() {
  win::SYSTEMTIME t{};
  t.wYear = 2031, t.wMonth = 7, t.wDay = 9, t.wHour = 14, t.wMinute = 41, t.wSecond = 33;
  return t;
}

TEST(GoToTimeRules, PreselectionFromTheMainWindowOrTheLocalTime) {
  struct Row {
    GoToStart start;
    GoToEntries expected;
  };
  const Row rows[] = {
      {{2026, 3, 28, 23, 59, 2, Now()}, {2026, 2, 27, 23, 59, 0, 2}},
      {{0, 0, 0, -1, -1, -1, Now()}, {2031, 6, 8, 14, 41, 0, 0}},  // nothing selected, no current camera
      {{2026, 3, 28, 0, 0, 31, Now()}, {2026, 2, 27, 0, 0, 0, 31}},
      {{2026, 3, 28, 5, -1, 32, Now()}, {2026, 2, 27, 5, 41, 0, 0}},  // no camera 32: entry 0
  };
  for (const Row& row : rows) {
    const GoToEntries e = Preselect(row.start);
    const GoToEntries& x = row.expected;
    EXPECT_EQ(std::make_tuple(e.year, e.month, e.day, e.hour, e.minute, e.second, e.camera),
              std::make_tuple(x.year, x.month, x.day, x.hour, x.minute, x.second, x.camera))
        << "start " << row.start.year << "-" << row.start.month << " camera " << row.start.camera;
  }
}

TEST(GoToTimeRules, EntriesMapBackToTheTime) {
  const GoToTarget t = TargetOf(2026.9f, {0, 2, 28, 0, 1, 30, 3});
  EXPECT_EQ(t.time.wYear, 2026);  // truncated
  EXPECT_EQ(t.time.wMonth, 3);
  EXPECT_EQ(t.time.wDay, 29);
  EXPECT_EQ(t.time.wHour, 0);
  EXPECT_EQ(t.time.wMinute, 1);
  EXPECT_EQ(t.time.wSecond, 30);
  EXPECT_EQ(t.camera, 3);
}

using GoToTime = testing::RecordedWindowTest;

TEST_F(GoToTime, OkJumpsToTheTimeAndCamera) {
  auto main = Make("admin");
  ASSERT_EQ(main->ReceiveJump("2026032823590002"), JumpResult::kShown);
  CGoToTimeDlg dialog(*main, main.get());
  const GoToEntries start = dialog.Entries();
  EXPECT_EQ(std::make_tuple(start.year, start.month, start.day, start.hour, start.camera),
            std::make_tuple(2026, 2, 27, 23, 2));
  EXPECT_TRUE(dialog.grab().toImage().save(QString::fromStdString((Artefacts() / "replay-go-to-time.png").string())));

  dialog.SetEntries({2026, 2, 28, 0, 1, 0, 1});  // 2026-03-29 00:01:00, camera 2 (from 1)
  dialog.show();
  QRect ok;
  ASSERT_TRUE(facekit::GetItemRect(kItemGoToOk, ok));
  QTest::mouseClick(&dialog, Qt::LeftButton, {}, ok.center());
  EXPECT_EQ(dialog.result(), QDialog::Accepted) << ::testing::PrintToString(messages);
  EXPECT_EQ(main->selectedDay(), 29);
  EXPECT_EQ(main->currentCamera(), 1);
  const win::SYSTEMTIME& shown = main->display().view(1)->frame().header.time;
  EXPECT_EQ(std::make_tuple(shown.wDay, shown.wHour, shown.wMinute), std::make_tuple(29, 0, 1));
  EXPECT_EQ(main->timeline().selectedHour(), 0);
}

TEST_F(GoToTime, ACameraNotPermittedOrAnHourWithoutRecordingIsRefused) {
  AddCameraZeroUser();
  auto main = Make("one");
  ASSERT_EQ(main->ReceiveJump("2026032823590000"), JumpResult::kShown);
  CGoToTimeDlg dialog(*main, main.get());

  dialog.SetEntries({2026, 2, 27, 23, 59, 0, 1});  // camera 2 (from 1): outside the mask
  dialog.OnOK();
  EXPECT_TRUE(Said(61));
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(main->currentCamera(), 0);

  messages.clear();
  dialog.SetEntries({2026, 2, 27, 22, 30, 0, 0});  // nothing recorded at 22:30
  dialog.OnOK();
  EXPECT_TRUE(Said(kTextNoRecording));
  EXPECT_FALSE(Said(61));
  EXPECT_NE(dialog.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace replay
