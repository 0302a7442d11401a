// The backup lamp's state file and the tray icon's tip.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/win/tests/temp_root.h"
#include "recorder/tests/recorder_fixture.h"
#include "recorder/ui/backup_state.h"
#include "recorder/ui/tray_icon.h"

namespace recorder {
namespace {

// Checks a lamp driven by the text of a state file, and a tray tip with a limited length. Each
// lamp step rewrites the file and polls once, so its expected result also depends on the state the
// earlier steps left.
class BackupLamp : public win::testing::TempRootTest {
 protected:
  bool Write(const std::string& text) {
    // The temporary stream closes at the end of this statement, so the whole text is in the file
    // before Poll reads it.
    std::ofstream(CBackupStateIndicator::StateFile(), std::ios::binary | std::ios::trunc) << text;
    return lamp_.Poll();
  }
  CBackupStateIndicator lamp_;
};

TEST_F(BackupLamp, OnWhileAJobRunsAndIgnoresTheRest) {
  EXPECT_FALSE(lamp_.Poll());  // no file yet
  struct Step {
    const char* text;
    bool changed;
    bool on;
  };
  // One lamp takes all the steps, so their order matters: "3" lights it, "5", "2" and "1x" leave
  // it lit, and "1" with its line end puts it out.
  const Step steps[] = {
      {"3", true, true},   {"5", false, true},  {"3\n", false, true}, {"2", false, true},
      {"", false, true},   {"1x", false, true}, {"1\r\n", true, false}, {"0", false, false},
      {"99999999999", false, false}, {"3", true, true}, {"0\n", true, false},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(Write(step.text), step.changed) << '"' << step.text << '"';
    EXPECT_EQ(lamp_.on(), step.on) << '"' << step.text << '"';
  }
}

TEST(TrayIcon, TipIsCutAt63AndNotifyWithoutTipClearsIt) {
  testing::App();
  CTrayIcon tray;
  const std::string seventy(70, 'x');
  tray.Create({}, 128, 0x501, QIcon(), seventy);
  EXPECT_TRUE(tray.added());
  EXPECT_EQ(tray.tip(), std::string(63, 'x'));
  tray.Notify(0x501, QIcon(), "DVR");
  EXPECT_EQ(tray.tip(), "DVR");
  tray.Notify(0x501, QIcon(), std::nullopt);
  EXPECT_EQ(tray.tip(), "");
  tray.Remove();
  EXPECT_FALSE(tray.added());
}

}  // namespace
}  // namespace recorder
