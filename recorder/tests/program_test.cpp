// The Recorder program itself: one instance only, a skin beside it, and a
// headless run on the simulated board that stops in order on SIGTERM or
// SIGINT and leaves a database that opens again.
#include <cstdlib>
#include <fstream>

#include "platform/win/paths.h"
#include "platform/win/systime.h"
#include "platform/win/winmsg.h"
#include "recorder/standins/mp4db.h"
#include "recorder/tests/program_run.h"

namespace recorder {
namespace {

using testing::RecorderProcess;
using testing::TestBin;

class RecorderProgram : public testing::RecorderTest {
 protected:
  std::filesystem::path Program() const { return TestBin() / "Recorder"; }
  std::filesystem::path ErrorFile(const char* name) const { return root_ / name; }
  static bool WaitForWindow(RecorderProcess& process) {
    return testing::PumpUntil(
        [&] { return win::FindWindow("DVR") || process.Wait(0).has_value(); }, 15000) &&
           win::FindWindow("DVR");
  }
  std::string EventLog() const {
    std::ifstream in(win::ToNativePath("C:\\RecorderLog.dat"));
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

// Seconds the headless run records before it is stopped (the recorder's
// own acceptance run uses 30).
int RunSeconds() {
  const char* value = std::getenv("DVR_RECORDER_RUN_SECONDS");
  return value != nullptr && std::atoi(value) > 0 ? std::atoi(value) : 4;
}

TEST_F(RecorderProgram, ASecondStartEndsAndTheFirstRunsOn) {
  Prepare(4);
  RecorderProcess first(Program(), ErrorFile("first.txt"));
  ASSERT_TRUE(first.started());
  ASSERT_TRUE(WaitForWindow(first)) << first.Errors();

  RecorderProcess second(Program(), ErrorFile("second.txt"));
  EXPECT_EQ(second.Wait(10000), std::optional<int>(1));
  EXPECT_NE(second.Errors().find("This application is already executed!"), std::string::npos)
      << second.Errors();

  EXPECT_FALSE(first.Wait(300).has_value());
  EXPECT_TRUE(win::FindWindow("DVR"));
  first.Signal(SIGINT);
  EXPECT_EQ(first.Wait(15000), std::optional<int>(0)) << first.Errors();
}

TEST_F(RecorderProgram, HeadlessRunStopsInOrderOnSigtermAndTheDatabaseOpensAgain) {
  Prepare(4);
  RecorderProcess recorder(Program(), ErrorFile("run.txt"));
  ASSERT_TRUE(WaitForWindow(recorder)) << recorder.Errors();
  const win::SYSTEMTIME started = win::GetLocalTime();
  EXPECT_FALSE(recorder.Wait(RunSeconds() * 1000).has_value()) << recorder.Errors();
  recorder.Signal(SIGTERM);
  ASSERT_EQ(recorder.Wait(15000), std::optional<int>(0)) << recorder.Errors();
  EXPECT_NE(recorder.Errors().find("running headless"), std::string::npos);
  EXPECT_FALSE(win::FindWindow("DVR"));

  const std::string log = EventLog();
  EXPECT_NE(log.find("Recorder started"), std::string::npos) << log;
  EXPECT_NE(log.find("Recorder ended"), std::string::npos) << log;

  CMP4DB database;
  EXPECT_EQ(database.CheckDataBase(), 0);
  ASSERT_EQ(database.OpenSaveDataBase(), 1);
  win::SYSTEMTIME first{}, last{};
  ASSERT_EQ(database.GetFirstTimeOfDB(&first), 1);
  ASSERT_EQ(database.GetLastTimeOfDB(&last), 1);
  const auto seconds = [](const win::SYSTEMTIME& t) {
    return *win::TimeTFromSystemTime(t);
  };
  EXPECT_GE(seconds(first), seconds(started) - 2);
  EXPECT_GE(seconds(last), seconds(first) + RunSeconds() - 2);
  database.CloseSaveDataBase();
}

TEST_F(RecorderProgram, WithoutItsSkinTheStartEndsWithResourceError) {
  Prepare(4);
  const std::filesystem::path folder = root_ / "program";
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(Program(), folder / "Recorder");
  RecorderProcess recorder(folder / "Recorder", ErrorFile("skin.txt"));
  EXPECT_EQ(recorder.Wait(10000), std::optional<int>(1));
  EXPECT_NE(recorder.Errors().find("Resource Error"), std::string::npos) << recorder.Errors();
}

}  // namespace
}  // namespace recorder
