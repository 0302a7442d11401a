// The simulated dial-up device: its answers and its log, which never holds
// the password.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dialup/nm_dialup.h"
#include "platform/dialup/simulated_dialup.h"

// Runs the three operations once for each configured answer. Only the dial's result and the end of
// its log line may differ; the hang-up succeeds both times.
TEST(SimulatedDialUp, AnswersAsConfiguredAndLogsWithoutThePassword) {
  for (bool answer : {true, false}) {
    std::vector<std::string> lines;
    dialup::CSimulatedDialUp device(answer, [&](const std::string& l) { lines.push_back(l); });
    device.Prepare();
    EXPECT_EQ(device.Dial("kvx service", "5551234", "remote", "s3cret-pw"), answer);
    EXPECT_TRUE(device.HangUp());
    // One line for each operation, and the check must stop here on failure since lines[1] is read
    // next.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], std::string("dial \"kvx service\" number=5551234 user=remote with a password") +
                            (answer ? ": connected" : ": no connection"));
    for (const std::string& line : lines) EXPECT_EQ(line.find("s3cret"), std::string::npos);
  }
}

// Without NetworkManager's command the dial fails and says so.
TEST(NetworkManagerDialUp, WithoutNmcliTheDialFailsAndSaysSo) {
  // Copied into a string, because the pointer from getenv may not stay valid once setenv changes
  // the variable.
  const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  ::setenv("PATH", "/nonexistent", 1);
  // The message is printed to stderr by the parent process after the child's exec has failed.
  testing::internal::CaptureStderr();
  dialup::CNetworkManagerDialUp dialer;
  // With no nmcli on the path the first command, which sets number and user, already fails, so the
  // one that takes the password is not run.
  const bool dialled = dialer.Dial("DVR", "0123", "user", "secret");
  const std::string said = testing::internal::GetCapturedStderr();
  ::setenv("PATH", path.c_str(), 1);
  EXPECT_FALSE(dialled);
  EXPECT_NE(said.find("nmcli (NetworkManager) could not be started"), std::string::npos) << said;
  EXPECT_EQ(said.find("secret"), std::string::npos);
}
