// The recorder's crash client: every fault is appended to "c:\err.log".
#include <fstream>
#include <sstream>

#include "platform/win/paths.h"
#include "recorder/recorder_app.h"
#include "recorder/tests/recorder_fixture.h"

namespace recorder {
namespace {

// Two crash reports pass through one CRecorderApp, and the log is then read back whole through the
// native path of its Windows name.
class RecorderCrashClient : public win::testing::TempRootTest {};

TEST_F(RecorderCrashClient, TwoFaultsGiveTwoEntries) {
  CRecorderApp app;
  app.OnCrash("first fault");
  app.OnCrash("second fault");
  std::ifstream in(win::ToNativePath("c:\\err.log"));
  std::stringstream text;
  text << in.rdbuf();
  const std::string log = text.str();
  // Matching from the closing bracket to the newline shows each text ends its own line, and that
  // the second report kept the first.
  EXPECT_NE(log.find("] first fault\n"), std::string::npos) << log;
  EXPECT_NE(log.find("] second fault\n"), std::string::npos) << log;
  EXPECT_NE(log.find(std::string(60, '=')), std::string::npos);
}

}  // namespace
}  // namespace recorder
