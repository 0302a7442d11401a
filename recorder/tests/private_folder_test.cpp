// Started under a file mode mask that opens everything (umask 000), the first
// run, a recording run and a tool leave the system folder private: no folder
// or file that the group or others may read or write.
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/win/paths.h"
#include "platform/win/tests/temp_root.h"
#include "recorder/tests/program_run.h"

namespace recorder {
namespace {

namespace fs = std::filesystem;
using testing::RecorderProcess;
using testing::TestBin;

class PrivateSystemFolder : public win::testing::TempRootTest {
 protected:
  void SetUp() override {
    savedMask_ = ::umask(0);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("DVR_ADMIN_PASSWORD", "s3cret", 1);
    ::setenv("DVR_USER_PASSWORD", "pw", 1);
  }
  void TearDown() override {
    ::umask(savedMask_);
    ::unsetenv("DVR_ADMIN_PASSWORD");
    ::unsetenv("DVR_USER_PASSWORD");
  }
  std::optional<int> Run(const char* program, std::vector<std::string> args, const char* log) {
    RecorderProcess process(TestBin() / program, root_ / log, std::move(args));
    return process.Wait(20000);
  }
  static bool RecordingExists() {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(win::DriveRoot('D') / "M4DATA", ec))
      if (entry.path().filename().string().starts_with("M4DATA0")) return true;
    return false;
  }
  mode_t savedMask_ = 0;
};

TEST_F(PrivateSystemFolder, FirstRunRecordingAndToolsLeaveNothingOpenUnderUmask000) {
  ASSERT_EQ(Run("Recorder", {"--first-run"}, "first.txt"), std::optional<int>(0));
  {
    RecorderProcess recorder(TestBin() / "Recorder", root_ / "run.txt");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!RecordingExists() && std::chrono::steady_clock::now() < end && !recorder.Wait(0))
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(RecordingExists()) << recorder.Errors();
    recorder.Signal(SIGTERM);
    ASSERT_EQ(recorder.Wait(15000), std::optional<int>(0)) << recorder.Errors();
  }
  ASSERT_EQ(Run("dvrconfig", {"user", "add", "bob"}, "dvrconfig.txt"), std::optional<int>(0));

  int checked = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root_)) {
    struct stat st {};
    ASSERT_EQ(::lstat(entry.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u) << entry.path() << " mode " << std::oct << (st.st_mode & 07777);
    ++checked;
  }
  EXPECT_GT(checked, 10);
}

}  // namespace
}  // namespace recorder
