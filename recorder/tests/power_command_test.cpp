// Reboot and power-off run only the installer's own command.
#include <sys/stat.h>

#include <fstream>

#include "platform/win/tests/temp_root.h"
#include "recorder/power_command.h"
#include "recorder/tests/recorder_fixture.h"

namespace recorder {
namespace {

class RecorderPowerCommand : public win::testing::TempRootTest {
 protected:
  void WriteSettings(const std::string& text, mode_t mode) {
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // chmod sets the exact mode, whatever the umask or an earlier file's mode.
    std::ofstream(PowerSettingsFile()) << text;
    ::chmod(PowerSettingsFile().c_str(), mode);
  }
};

TEST_F(RecorderPowerCommand, NothingRunsWithoutTheInstallersCommand) {
  // No settings file exists yet; false asks for the reboot command, true for power-off.
  EXPECT_EQ(PowerCommand(false), "");
  EXPECT_FALSE(RunPowerCommand(true));
  WriteSettings("[Power]\nRebootCommand=/bin/true\n", 0644);
  // A reboot command alone never stands in for the missing power-off one.
  EXPECT_EQ(PowerCommand(true), "");
  EXPECT_EQ(PowerCommand(false), "/bin/true");
  WriteSettings("[Power]\nRebootCommand=/bin/true\n", 0666);  // others may write it
  EXPECT_EQ(PowerCommand(false), "");
}

TEST_F(RecorderPowerCommand, TheCommandRuns) {
  const std::filesystem::path mark = root_ / "powered-off";
  // touch leaves a file as proof that the command ran.
  WriteSettings("[Power]\nPowerOffCommand=/usr/bin/touch " + mark.string() + "\n", 0600);
  ASSERT_TRUE(RunPowerCommand(true));
  EXPECT_TRUE(testing::PumpUntil([&] { return std::filesystem::exists(mark); }, 5000));
}

}  // namespace
}  // namespace recorder
