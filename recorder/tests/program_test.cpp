// The Recorder program itself: one instance only, a skin beside it, and a
// headless run on the simulated board that stops in order on SIGTERM or
// SIGINT and leaves a database that opens again.
#include <cstdlib>
#include <fstream>

#include "platform/win/paths.h"
#include "platform/win/systime.h"
#include "platform/win/winmsg.h"
#include "platform/recstore/mp4db.h"
#include "recorder/recorder_messages.h"
#include "recorder/tests/program_run.h"
#include "recorder/tests/sim_control.h"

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

  // The next start finds the database intact, and a reader plays back
  // every camera of the run from its first key frame.
  {
    recstore::CMP4DB writer;
    EXPECT_EQ(writer.CheckDataBase(), 0);
  }
  recstore::CMP4DB reader;
  ASSERT_EQ(reader.OpenSearchDataBase(), 1);
  uint8_t days[31] = {};
  ASSERT_EQ(reader.GetMonthInfomation(started.wYear, started.wMonth, days, 0), 1);
  EXPECT_EQ(days[started.wDay - 1], 1);
  for (int camera = 0; camera < 4; ++camera) {
    SCOPED_TRACE(camera);
    recstore::tagSAVEPARAM header{};
    ASSERT_NE(reader.MoveFirstPosition(0, camera, recstore::kAtOrAfterSecond, &started, &header,
                                       nullptr), 0);
    EXPECT_EQ(header.camera, camera);
    EXPECT_EQ(header.keyFrame, 1);
    int frames = 1;
    while (reader.MoveNextPosition(&header, nullptr) == 0) ++frames;
    EXPECT_GE(frames, (RunSeconds() - 1) * 20);  // the simulated board sends 30 a second
    EXPECT_GE(*win::TimeTFromSystemTime(header.time), *win::TimeTFromSystemTime(started) + RunSeconds() - 2);
  }
  reader.CloseSearchDataBase();
}

// Another program's close message ends the recorder as a user exit does; a
// shut-down request does too, and without the installer's command the
// machine keeps running. Both count only from a program of the recorder's
// folder: the same messages from elsewhere (this test) change nothing.
TEST_F(RecorderProgram, CloseAndShutdownMessagesStopInOrder) {
  Prepare(4);
  struct Case {
    win::UINT message;
    const char* said;
  } cases[] = {{win::WM_CLOSE, ""}, {WM_SYSTEM_SHUTDOWN, "no reboot command is set"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    RecorderProcess recorder(Program(), ErrorFile("message.txt"));
    ASSERT_TRUE(WaitForWindow(recorder)) << recorder.Errors();
    EXPECT_EQ(win::SendMessage("DVR", c.message, 0, 0).result, 0);
    EXPECT_FALSE(recorder.Wait(300).has_value());
    // Sent, not posted: a poster that has ended by the time its message is
    // read cannot be told from one outside the folder.
    testing::RunTool("winmsg", "send DVR " + std::to_string(c.message));
    ASSERT_EQ(recorder.Wait(15000), std::optional<int>(0)) << recorder.Errors();
    EXPECT_NE(recorder.Errors().find(c.said), std::string::npos) << recorder.Errors();
    EXPECT_FALSE(win::FindWindow("DVR"));
  }
  const std::string log = EventLog();
  size_t ends = 0;
  for (size_t at = log.find("Recorder ended"); at != std::string::npos;
       at = log.find("Recorder ended", at + 1)) {
    ++ends;
  }
  EXPECT_EQ(ends, 2u) << log;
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
