// The embedded default of a new system folder.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/config/config_file.h"
#include "common/config/protected_text.h"
#include "common/config/user_store.h"
#include "platform/win/paths.h"
#include "platform/win/tests/temp_root.h"
#include "recorder/first_run.h"
#include "recorder/tests/recorder_fixture.h"

namespace recorder {
namespace {

// Runs PrepareSystemFolder on temporary roots, both directly and through the Recorder program, and
// checks what is left on disk. A refused run must leave the folder as it was, a successful one
// writes the configuration, drive D: and two accounts, and a later one changes nothing. The folder
// is found through DVR_ROOT, so a test that moves it has to reset the path cache before the next
// call.
class RecorderFirstRun : public win::testing::TempRootTest {};

TEST_F(RecorderFirstRun, WithoutAPasswordNothingIsWritten) {
  EXPECT_EQ(PrepareSystemFolder({}, ""), FirstRunResult::kNoPassword);
  EXPECT_FALSE(std::filesystem::exists(dvr::config::ConfigFilePath()));
  // The password has 11 characters, one more than the 10 allowed, and fails with a different
  // result from an empty one.
  EXPECT_EQ(PrepareSystemFolder({}, "elevenchars"), FirstRunResult::kFailed);
}

TEST_F(RecorderFirstRun, AFailedRunLeavesTheFolderAsItFoundIt) {
  // A folder that was missing stays missing.
  const std::filesystem::path missing = root_ / "new";
  ::setenv("DVR_ROOT", missing.c_str(), 1);
  // Paths worked out under the earlier DVR_ROOT must not be reused, or the checks below would look
  // at the wrong folder.
  win::ResetPathCache();
  EXPECT_EQ(PrepareSystemFolder({}, "elevenchars"), FirstRunResult::kFailed);
  // The password is acceptable here, so the refusal comes from the space in the name.
  EXPECT_EQ(PrepareSystemFolder({.adminName = "a b"}, "secret"), FirstRunResult::kFailed);
  EXPECT_EQ(PrepareSystemFolder({}, ""), FirstRunResult::kNoPassword);
  EXPECT_FALSE(std::filesystem::exists(missing));

  // In a folder that exists, what was there stays and nothing is added.
  ::setenv("DVR_ROOT", root_.c_str(), 1);
  win::ResetPathCache();
  std::filesystem::create_directories(root_ / "drives.ini.d");
  EXPECT_EQ(PrepareSystemFolder({}, "elevenchars"), FirstRunResult::kFailed);
  std::vector<std::filesystem::path> left;
  for (const auto& entry : std::filesystem::directory_iterator(root_)) left.push_back(entry.path());
  // Comparing the whole listing catches a removed entry as well as a leftover one. With one entry
  // expected, the unspecified order of directory_iterator does not matter.
  EXPECT_EQ(left, std::vector<std::filesystem::path>{root_ / "drives.ini.d"});
}

// "Recorder --first-run" without a terminal, as a person meets it.
TEST_F(RecorderFirstRun, TheProgramSaysWhatItDidOrWhatIsMissing) {
  // The cases share one folder and depend on their order. The first five are refused and must
  // leave it missing, the sixth creates it, and the seventh succeeds only because it finds it
  // prepared, whatever password it is given.
  const struct {
    const char* environment;
    const char* arguments;
    int status;
    const char* says;
  } cases[] = {
      {"", "--first-run", 2, "needs its\npassword: set DVR_ADMIN_PASSWORD (1 to 10 characters)"},
      {"DVR_ADMIN_PASSWORD=elevenchars", "--first-run", 1,
       "the administrator's password takes 1 to 10 characters; nothing was written"},
      {"DVR_ADMIN_PASSWORD=pw DVR_ADMIN_USER='a b'", "--first-run", 1,
       "DVR_ADMIN_USER takes 1 to 10 characters"},
      {"DVR_ADMIN_PASSWORD=pw", "--first-run --cameras 8", 2, "--cameras takes 4 or 16"},
      {"DVR_ADMIN_PASSWORD=pw", "--cameras 16", 2, "--cameras goes with --first-run"},
      {"DVR_ADMIN_PASSWORD=pw DVR_ADMIN_USER=boss", "--first-run --cameras 16", 0,
       "with 16 simulated cameras, the recording drive D: and the administrator \"boss\""},
      {"DVR_ADMIN_PASSWORD=other", "--first-run", 0, "is prepared already"},
  };
  const std::filesystem::path root = root_ / "system";
  for (const auto& c : cases) {
    // setsid starts the program without a controlling terminal and /dev/null replaces its input,
    // so it cannot wait for someone to type a password. 2>&1 brings error messages into the pipe,
    // and the shell resolves the quotes in 'a b'.
    const std::string command = std::string("DVR_ROOT='") + root.string() + "' " + c.environment +
                                " setsid " + (testing::TestBin() / "Recorder").string() + " " +
                                c.arguments + " 2>&1 </dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    // pclose returns a wait status, not the exit code: on Linux an exit with 2 arrives as 512,
    // which WEXITSTATUS turns back into 2.
    const int status = ::pclose(pipe);
    EXPECT_EQ(WEXITSTATUS(status), c.status) << c.arguments << ": " << output;
    EXPECT_NE(output.find(c.says), std::string::npos) << c.arguments << ": " << output;
    // Only the run that prepared the folder leaves one.
    EXPECT_EQ(std::filesystem::exists(root), c.status == 0) << c.arguments;
  }
}

TEST_F(RecorderFirstRun, CreatesCamerasDriveAndAccountsOnce) {
  ASSERT_EQ(PrepareSystemFolder({.cameras = 16, .adminName = "boss"}, "s3cret"),
            FirstRunResult::kCreated);
  const dvr::config::ConfigFile file;
  EXPECT_EQ(file.Int("System", "BD_CHANNEL", 0), 16);
  // Camera sections count from 1, so Camera16 is the last of the 16 requested.
  EXPECT_EQ(file.Int("Camera16", "USE", 0), 1);
  EXPECT_TRUE(std::filesystem::is_directory(win::DriveRoot('D')));

  const auto users = dvr::config::UserStore::ForAllUser(0).ReadAll();
  ASSERT_EQ(users.size(), 2u);
  EXPECT_EQ(users[0].record.name, "boss");
  EXPECT_TRUE(dvr::config::IsProtectedForm(users[0].record.storedPassword));
  EXPECT_EQ(dvr::config::RevealPassword(users[0].record.storedPassword), "s3cret");
  EXPECT_EQ(users[0].record.rights, "11111110FFFFFFFF");
  EXPECT_EQ(users[1].record.name, "guest");
  // The default user is stored as an index in text form: "1" is users[1], the guest.
  EXPECT_EQ(dvr::config::UserStore::ForAllUser(0).DefaultUser(), std::optional<std::string>("1"));

  // A later run keeps everything as it is.
  file.WriteInt("System", "BD_CHANNEL", 4);
  EXPECT_EQ(PrepareSystemFolder({.cameras = 16}, "other"), FirstRunResult::kReady);
  // The 4 written by hand survives although the second call asked for 16.
  EXPECT_EQ(file.Int("System", "BD_CHANNEL", 0), 4);
}

}  // namespace
}  // namespace recorder
