// Each failing start step gives its numbered cause, touches no later step,
// and the stop after it closes what was opened without crashing.
#include <fstream>
#include <string>
#include <vector>

#include "common/config/config_file.h"
#include "common/eventlog/log_reader.h"
#include "platform/win/message_box.h"
#include "platform/win/paths.h"
#include "recorder/recorder_core.h"
#include "recorder/recorder_messages.h"
#include "recorder/start_cause.h"
#include "recorder/tests/recorder_fixture.h"
#include "recorder/ui/recorder_dlg.h"

namespace recorder {
namespace {

// The core with its fallible steps watched; `failing` names the one that fails.
class WatchedCore : public CRecorderCore {
 public:
  // A name that matches no step lets all of them run the core's own code.
  WatchedCore(std::string failing) : CRecorderCore(testing::TestBin()), failing_(std::move(failing)) {}
  std::vector<std::string> steps;

 protected:
  // The step is noted even when it is made to fail; the core's own code is then skipped, so
  // nothing real is opened.
  bool OpenEventLog() override { return Step("log") && CRecorderCore::OpenEventLog(); }
  // Failure is 1 here, while the other steps that return int fail with 0.
  int CheckDatabase() override { return Step("check") ? CRecorderCore::CheckDatabase() : 1; }
  int OpenDatabase() override { return Step("open") ? CRecorderCore::OpenDatabase() : 0; }
  bool InitRenderer() override { return Step("renderer") && CRecorderCore::InitRenderer(); }
  int OpenBoard() override { return Step("board") ? CRecorderCore::OpenBoard() : 0; }
  int CreateOverlayWindow() override {
    return Step("overlay") ? CRecorderCore::CreateOverlayWindow() : 0;
  }

 private:
  // The name is stored before it is compared, so a step made to fail is itself the last entry in
  // `steps`.
  bool Step(const std::string& name) {
    steps.push_back(name);
    return name != failing_;
  }
  std::string failing_;
};

// Puts a plain file where a folder is needed, so that creating anything beneath that path fails.
void MakeFile(const std::filesystem::path& path) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << "not a folder";
}

struct FailureCase {
  const char* name;
  std::function<void()> arrange;  // makes the real step fail; empty: the step is made to fail
  const char* failing;
  int cause;
  std::vector<std::string> steps;
  const char* message;  // a message the failing step shows, or null
};

class RecorderStartFailure : public testing::RecorderTest {};

TEST_F(RecorderStartFailure, EachStepGivesItsCauseAndTouchesNothingAfterIt) {
  // Declared before the table because the arrange functions hold it by reference and run later,
  // inside the loop.
  const dvr::config::ConfigFile file;
  const std::vector<FailureCase> cases = {
      {"event log", [&] {
         MakeFile(win::DriveRoot('Q'));
         // The log's folder would have to lie under the root of drive Q, which the line above made
         // a plain file.
         file.WriteString("System", "LogFile", "Q:\\log\\RecorderLog.dat");
       }, "", kCauseEventLog, {"log"}, nullptr},
      {"database check",  // the disk list cannot be written
       [] { std::filesystem::create_directories(win::ToNativePath("C:\\MP4DBINFO.dat")); }, "",
       kCauseDatabaseCheck,
       {"log", "check"}, nullptr},
      {"database open", {}, "open", kCauseDatabaseOpen, {"log", "check", "open"}, nullptr},
      {"renderer", {}, "renderer", kCauseRenderer, {"log", "check", "open", "renderer"}, nullptr},
      {"board open", {}, "board", kCauseBoardOpen,
       {"log", "check", "open", "renderer", "board"}, nullptr},
      {"channel count", [&] { file.WriteInt("System", "BD_CHANNEL", 8); }, "", kCauseBoardOpen,
       {"log", "check", "open", "renderer", "board"}, "Channel Infomation Error!"},
      {"overlay window", [&] { file.WriteInt("System", "BD_OVERLAY", 1); }, "overlay",
       kCauseBoardOpen, {"log", "check", "open", "renderer", "board", "overlay"}, nullptr},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty root, so the damage of the case before it is gone. The path
    // cache is dropped before Prepare uses the new folders, and the case's own change comes last,
    // so that neither the removal nor Prepare can undo it.
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    win::ResetPathCache();
    Prepare(4);
    if (c.arrange) c.arrange();
    std::vector<std::string> shown;
    // Answers each message box at once with OK and keeps its text, so no case waits for a user. It
    // holds `shown` by reference, which is why it is taken out again before the loop body ends.
    win::SetMessageBoxPresenter([&](std::string_view text, std::string_view, win::UINT) {
      shown.emplace_back(text);
      return std::optional<int>(win::IDOK);
    });
    {
      // Lives in an inner block, so the core is destroyed while the presenter and `shown` still
      // exist.
      WatchedCore core(c.failing);
      EXPECT_EQ(core.Init(nullptr, false), c.cause);
      EXPECT_EQ(core.steps, c.steps);
      // Only the overlay window comes after the board's opening.
      EXPECT_EQ(core.board().state(), c.steps.back() == "overlay" ? boards::CCaptureBoard::kOpen
                                                                  : boards::CCaptureBoard::kClosed);
      // No failing step leaves a view behind, and the split is still at its unset value of -1.
      EXPECT_EQ(core.view(0), nullptr);
      EXPECT_EQ(core.currentSplit(), -1);
      // Both causes arise before the step that opens the database. For the later causes it is
      // checked only after StopAll.
      if (c.cause == kCauseEventLog || c.cause == kCauseDatabaseCheck) {
        EXPECT_FALSE(core.databaseOpen());
      }
      if (c.message != nullptr) {
        EXPECT_EQ(shown, std::vector<std::string>{c.message});
      }
      // StopAll gets a core that came only part of the way, so it must cope with a database, board
      // or log that was never opened.
      EXPECT_EQ(core.StopAll(kExitFailedStart, false), 1);
      EXPECT_FALSE(core.databaseOpen());
      EXPECT_FALSE(core.eventLog().IsOpen());
    }
    win::SetMessageBoxPresenter({});
  }
}

TEST_F(RecorderStartFailure, AStartThatSucceedsOpensEverythingAndStopsTwiceSafely) {
  Prepare(4);
  WatchedCore core("");
  ASSERT_EQ(core.Init(nullptr, false), kStartOk);
  EXPECT_EQ(core.board().state(), boards::CCaptureBoard::kOpen);
  EXPECT_TRUE(core.databaseOpen());
  EXPECT_EQ(core.viewCount(), 4);
  EXPECT_EQ(core.currentSplit(), 4);
  // Init creates the four views, but none is active until Start.
  EXPECT_EQ(core.activeViewCount(), 0);
  core.Start();
  EXPECT_TRUE(core.running());
  EXPECT_EQ(core.activeViewCount(), 4);
  // In split 4 the board sends its four cameras as one picture; each view
  // gets its quarter.
  ASSERT_TRUE(testing::PumpUntil(
      [&] {
        // All four must show a picture in the same poll; one that is still empty sends the whole
        // check round again.
        for (int camera = 0; camera < 4; ++camera) {
          if (!testing::ShowsPicture(core.view(camera))) return false;
        }
        return true;
      },
      5000));
  EXPECT_EQ(core.view(0)->CellPicture().size(), core.view(0)->size());
  core.Stop(true);
  core.Stop(true);  // the second does nothing
  EXPECT_FALSE(core.running());
  // Stop ends the run and disarms the tail timer but leaves the board open; the board is closed by
  // StopAll below.
  EXPECT_EQ(core.board().state(), boards::CCaptureBoard::kOpen);
  EXPECT_FALSE(core.IsTimerArmed(kTimerTail));
  core.StopAll(kExitUser, false);
  EXPECT_EQ(core.board().state(), boards::CCaptureBoard::kClosed);
}

// A setting the recorder had to limit is named, with the file and the key,
// in the start-failure message and in the event log.
TEST_F(RecorderStartFailure, ALimitedSettingIsNamedInTheMessageAndTheLog) {
  Prepare(4);
  const dvr::config::ConfigFile file;
  // The value is limited to 32 rather than refused, so the start goes on until the count fails to
  // match the board's 4 channels. That gives both a limited setting and a failed start to report
  // it in.
  file.WriteString("System", "BD_CHANNEL", "1000");  // 32 channels on a board of 4
  std::vector<std::string> shown;
  win::SetMessageBoxPresenter([&](std::string_view text, std::string_view, win::UINT) {
    shown.emplace_back(text);
    return std::optional<int>(win::IDOK);
  });
  const std::string named =
      file.path().string() + ": [System] BD_CHANNEL: 1000 is outside 1 to 32; 32 is used";
  {
    CRecorderDlg dialog(1, testing::TestBin());
    EXPECT_FALSE(dialog.StartUp());
    // Two boxes in this order: the failing step's own message, then the start-failure message,
    // which carries the limited setting.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "Channel Infomation Error!");
    EXPECT_NE(shown[1].find(named), std::string::npos) << shown[1];
    // The path comes from the settings the core itself loaded, so the test reads the log that this
    // start wrote.
    const auto log =
        dvr::eventlog::ReadLogFile(win::ToNativePath(dialog.core().system()->logFile));
    ASSERT_TRUE(log.has_value());
    int mentions = 0;
    // Each comparison adds 0 or 1. The record's text must equal the whole sentence, so the count
    // of 1 also shows that the limit is not logged twice.
    for (const auto& record : log->blocks) mentions += std::string(record.text) == named;
    EXPECT_EQ(mentions, 1);
  }
  win::SetMessageBoxPresenter({});
}

}  // namespace
}  // namespace recorder
