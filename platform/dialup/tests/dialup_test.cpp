// The simulated dial-up device: its answers and its log, which never holds
// the password.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dialup/simulated_dialup.h"

TEST(SimulatedDialUp, AnswersAsConfiguredAndLogsWithoutThePassword) {
  for (bool answer : {true, false}) {
    std::vector<std::string> lines;
    dialup::CSimulatedDialUp device(answer, [&](const std::string& l) { lines.push_back(l); });
    device.Prepare();
    EXPECT_EQ(device.Dial("kvx service", "5551234", "remote", "s3cret-pw"), answer);
    EXPECT_TRUE(device.HangUp());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], std::string("dial \"kvx service\" number=5551234 user=remote with a password") +
                            (answer ? ": connected" : ": no connection"));
    for (const std::string& line : lines) EXPECT_EQ(line.find("s3cret"), std::string::npos);
  }
}
