// Started under a file mode mask that opens everything (umask 000), the first
// run, a recording run and a tool leave the system folder private: no folder
// or file that the group or others may read or write, unless a viewer group
// is named, which may then read the recordings and nothing else.
#include <grp.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
  // The first run, a recording run until a volume file stands, and a tool.
  void RunTheSuite() {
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
  }
  // Every entry below the folder, with its mode.
  std::vector<std::pair<fs::path, struct stat>> Entries() const {
    std::vector<std::pair<fs::path, struct stat>> out;
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
      struct stat st {};
      if (::lstat(entry.path().c_str(), &st) == 0) out.emplace_back(entry.path(), st);
    }
    return out;
  }
  mode_t savedMask_ = 0;
};

std::string Mode(const struct stat& st) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(st.st_mode & 07777));
  return text;
}

TEST_F(PrivateSystemFolder, FirstRunRecordingAndToolsLeaveNothingOpenUnderUmask000) {
  RunTheSuite();
  const auto entries = Entries();
  EXPECT_GT(entries.size(), 10u);
  for (const auto& [path, st] : entries) EXPECT_EQ(st.st_mode & 077, 0u) << path << " " << Mode(st);
}

TEST_F(PrivateSystemFolder, AViewerGroupReadsTheRecordingsAndNothingElse) {
  const struct group* own = ::getgrgid(::getegid());
  ASSERT_NE(own, nullptr);
  const gid_t viewers = own->gr_gid;
  std::ofstream(root_ / "drives.ini") << "[Drives]\nViewerGroup=" << own->gr_name << "\n";
  fs::permissions(root_ / "drives.ini", fs::perms::owner_read | fs::perms::owner_write);
  RunTheSuite();

  struct stat rootStat {};
  ASSERT_EQ(::stat(root_.c_str(), &rootStat), 0);
  EXPECT_EQ(rootStat.st_mode & 077, 010u) << Mode(rootStat);
  int recordings = 0;
  for (const auto& [path, st] : Entries()) {
    const std::string where = fs::relative(path, root_).string();
    EXPECT_EQ(st.st_mode & 027, 0u) << where << " " << Mode(st);  // no one else writes or reads
    if (!where.starts_with("drives/") && where != "drives") {
      // The settings, registry, key and run folders stay the owner's; the
      // few files at the top are the group's only to open by name.
      const bool topFile = where.find('/') == std::string::npos && !S_ISDIR(st.st_mode);
      if (!topFile) {
        EXPECT_EQ(st.st_mode & 070, 0u) << where << " " << Mode(st);
      }
      continue;
    }
    EXPECT_EQ(st.st_gid, viewers) << where;
    EXPECT_NE(st.st_mode & 040, 0u) << where << " " << Mode(st);
    if (S_ISDIR(st.st_mode)) {
      EXPECT_NE(st.st_mode & 010, 0u) << where << " " << Mode(st);
    }
    if (where.find("M4DATA0") != std::string::npos) ++recordings;
  }
  EXPECT_GT(recordings, 0);
}

}  // namespace
}  // namespace recorder
