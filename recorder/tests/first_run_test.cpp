// The embedded default of a new system folder.
#include "common/config/config_file.h"
#include "common/config/protected_text.h"
#include "common/config/user_store.h"
#include "platform/win/paths.h"
#include "platform/win/tests/temp_root.h"
#include "recorder/first_run.h"

namespace recorder {
namespace {

class RecorderFirstRun : public win::testing::TempRootTest {};

TEST_F(RecorderFirstRun, WithoutAPasswordNothingIsWritten) {
  EXPECT_EQ(PrepareSystemFolder({}, ""), FirstRunResult::kNoPassword);
  EXPECT_FALSE(std::filesystem::exists(dvr::config::ConfigFilePath()));
  EXPECT_EQ(PrepareSystemFolder({}, "elevenchars"), FirstRunResult::kFailed);
}

TEST_F(RecorderFirstRun, CreatesCamerasDriveAndAccountsOnce) {
  ASSERT_EQ(PrepareSystemFolder({.cameras = 16, .adminName = "boss"}, "s3cret"),
            FirstRunResult::kCreated);
  const dvr::config::ConfigFile file;
  EXPECT_EQ(file.Int("System", "BD_CHANNEL", 0), 16);
  EXPECT_EQ(file.Int("Camera16", "USE", 0), 1);
  EXPECT_TRUE(std::filesystem::is_directory(win::DriveRoot('D')));

  const auto users = dvr::config::UserStore::ForAllUser(0).ReadAll();
  ASSERT_EQ(users.size(), 2u);
  EXPECT_EQ(users[0].record.name, "boss");
  EXPECT_TRUE(dvr::config::IsProtectedForm(users[0].record.storedPassword));
  EXPECT_EQ(dvr::config::RevealPassword(users[0].record.storedPassword), "s3cret");
  EXPECT_EQ(users[0].record.rights, "11111110FFFFFFFF");
  EXPECT_EQ(users[1].record.name, "guest");
  EXPECT_EQ(dvr::config::UserStore::ForAllUser(0).DefaultUser(), std::optional<std::string>("1"));

  // A later run keeps everything as it is.
  file.WriteInt("System", "BD_CHANNEL", 4);
  EXPECT_EQ(PrepareSystemFolder({.cameras = 16}, "other"), FirstRunResult::kReady);
  EXPECT_EQ(file.Int("System", "BD_CHANNEL", 0), 4);
}

}  // namespace
}  // namespace recorder
