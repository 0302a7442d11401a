// The main window's disk alert through the real window: shown once for each
// disk state, its answers, the halt of saving, the disk event, the date
// warning's restart and the database alert.
#include <QKeyEvent>
#include <QPushButton>

#include <ctime>
#include <filesystem>
#include <string>

#include "common/config/config_file.h"
#include "recorder/recorder_messages.h"
#include "recorder/skin_text.h"
#include "recorder/tests/recorder_fixture.h"
#include "recorder/tests/sim_control.h"
#include "recorder/ui/alert_dialog.h"
#include "recorder/ui/recorder_dlg.h"

namespace recorder {
namespace {

using testing::TestBin;

class RecorderDiskAlert : public testing::RecorderTest {
 protected:
  void SetUp() override {
    RecorderTest::SetUp();
    Prepare(4);
    ini_.WriteInt("System", "DiskWarning_Use", 1);
    ini_.WriteInt("System", "DiskWarning_Value", 0);  // warn on the last volume
    ini_.WriteInt("System", "DiskWarning_Option", 0);
  }
  bool AlertUp(CRecorderDlg& dialog) {
    return dialog.alert() != nullptr && dialog.alert()->isVisible();
  }
  dvr::config::ConfigFile ini_;
};

TEST_F(RecorderDiskAlert, EachStateAlertsOnceAndSavingHaltsOncePerAlert) {
  ini_.WriteInt("System", "DiskWarning_Save", 0);
  CRecorderDlg dialog(1, TestBin());
  ASSERT_TRUE(dialog.StartUp());
  CRecorderCore& core = dialog.core();
  struct Step {
    int volumes, current;
    int answer;  // -2: none
    bool up, halted;
  };
  const Step steps[] = {
      {10, 9, -2, true, true},                          // the last volume: alert, halt
      {10, 9, CAlertDlg::kAnswerContinue, false, false},  // answered: saves again
      {10, 9, -2, false, false},                        // same state, next tick: stays away
      {10, 9, -2, false, false},
      {10, 3, -2, false, false},                        // state 0
      {10, 9, -2, true, true},                          // the state is back: a new alert
  };
  size_t events = core.dispatcher().GetQueuedCount();
  for (const Step& step : steps) {
    SCOPED_TRACE(std::to_string(step.current) + " answer " + std::to_string(step.answer));
    if (step.answer != -2) {
      ASSERT_NE(dialog.alert(), nullptr);
      dialog.alert()->Answer(step.answer);
    } else {
      dialog.OnCoreNotice(WM_DB_VOLUME, step.volumes, step.current);
      // Every notice with a disk state raises the disk event.
      if (step.current == step.volumes - 1) ++events;
      EXPECT_EQ(core.dispatcher().GetQueuedCount(), events);
    }
    EXPECT_EQ(AlertUp(dialog), step.up);
    EXPECT_EQ(core.saveHalted(), step.halted);
  }
  EXPECT_EQ(dialog.alert()->text(), GetSkinText(30));
  EXPECT_FALSE(dialog.gaugeTip().empty());
  // Exit runs the Exit button (here no one logs in to exit) and leaves the
  // alert up.
  dialog.alert()->Answer(CAlertDlg::kAnswerExit);
  EXPECT_FALSE(dialog.exited());
  EXPECT_TRUE(AlertUp(dialog));
  dialog.ExitAndClose(kExitUser);
}

TEST_F(RecorderDiskAlert, TheDateWarningRestartsItsPeriod) {
  const std::time_t now = std::time(nullptr);
  const std::time_t before = now - 31 * 86400;
  std::tm start{};
  localtime_r(&before, &start);
  ini_.WriteInt("System", "DATEWARNING_USE", 1);
  ini_.WriteInt("System", "DATEWARNING_TERM", 30);
  ini_.WriteString("System", "DATEWARNING_STARTDATE",
                   std::to_string(start.tm_year + 1900) + ", " + std::to_string(start.tm_mon + 1) +
                       ", " + std::to_string(start.tm_mday));
  ini_.WriteString("System", "DATEWARNING_TIME", "0, 0");
  CRecorderDlg dialog(1, TestBin());
  ASSERT_TRUE(dialog.StartUp());
  ASSERT_TRUE(dialog.core().engine().IsDateWarningDue());
  dialog.OnCoreNotice(WM_DB_VOLUME, 10, 2);
  ASSERT_TRUE(AlertUp(dialog));
  EXPECT_EQ(dialog.alert()->text(), GetSkinText(34));
  EXPECT_EQ(dialog.alert()->kind(), CAlertDlg::kAnswerRestartPeriod);
  const std::filesystem::path folder = TestBin().parent_path() / "artefacts";
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(dialog.alert()->grab().toImage().save(
      QString::fromStdString((folder / "recorder-date-warning-alert.png").string())));
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(dialog.alert(), &escape);
  EXPECT_TRUE(AlertUp(dialog));  // Esc answers nothing
  dialog.alert()->continueButton().click();  // "restart"
  EXPECT_FALSE(AlertUp(dialog));
  EXPECT_FALSE(dialog.core().engine().IsDateWarningDue());
  std::tm today{};
  localtime_r(&now, &today);
  EXPECT_EQ(ini_.String("System", "DATEWARNING_STARTDATE"),
            std::to_string(today.tm_year + 1900) + ", " + std::to_string(today.tm_mon + 1) +
                ", " + std::to_string(today.tm_mday));
  const std::string shown = testing::RunTool("dvrconfig", "show");
  const std::string startDate = "DATEWARNING_STARTDATE=" + std::to_string(today.tm_year + 1900) +
                                "," + std::to_string(today.tm_mon + 1) + "," +
                                std::to_string(today.tm_mday) + "\n";
  EXPECT_NE(shown.find(startDate), std::string::npos) << shown;
  dialog.OnCoreNotice(WM_DB_VOLUME, 10, 2);
  EXPECT_FALSE(AlertUp(dialog));
  dialog.ExitAndClose(kExitUser);
}

// The disk event runs the actions set for it: here its relay, which the
// simulated board shows; the alert's text is in the event log as a disk
// record, as dvrlog prints it.
TEST_F(RecorderDiskAlert, TheDiskEventRunsItsActions) {
  ini_.WriteInt("System", "RelayCount", 4);
  ini_.WriteInt("System", "DATEWARNING_Event", 1);  // the disk event's actions are on
  ini_.WriteInt("EVENT_DISK", "RelayValue", 0x4);
  ini_.WriteInt("EVENT_DISK", "RelayDelay", 60000);
  CRecorderDlg dialog(1, TestBin());
  ASSERT_TRUE(dialog.StartUp());
  dialog.show();
  ASSERT_TRUE(testing::PumpUntil([&] { return dialog.core().running(); }, 3000));
  EXPECT_EQ(testing::SimControl("relays"), "OK 0x0000\n");
  dialog.OnCoreNotice(WM_DB_VOLUME, 10, 9);
  ASSERT_TRUE(AlertUp(dialog));
  EXPECT_TRUE(testing::PumpUntil([] { return testing::SimControl("relays") == "OK 0x0004\n"; }, 3000))
      << testing::SimControl("relays");
  const std::string log = testing::RunTool("dvrlog", "--type 106 'C:\\RecorderLog.dat'");
  EXPECT_NE(log.find(GetSkinText(30)), std::string::npos) << log;
  dialog.ExitAndClose(kExitUser);
}

TEST_F(RecorderDiskAlert, DatabaseAlertShowsOnceUntilAnswered) {
  CRecorderDlg dialog(1, TestBin());
  ASSERT_TRUE(dialog.StartUp());
  dialog.OnCoreNotice(WM_DB_FAILURE, 0, 0);
  ASSERT_TRUE(AlertUp(dialog));
  EXPECT_EQ(dialog.alert()->text(), GetSkinText(41));
  dialog.alert()->hide();  // no answer yet: a second failure shows nothing new
  dialog.OnCoreNotice(WM_DB_FAILURE, 0, 0);
  EXPECT_FALSE(AlertUp(dialog));
  dialog.alert()->Answer(CAlertDlg::kAnswerContinue);
  dialog.OnCoreNotice(WM_DB_FAILURE, 0, 0);
  EXPECT_TRUE(AlertUp(dialog));
  dialog.ExitAndClose(kExitUser);
}

}  // namespace
}  // namespace recorder
