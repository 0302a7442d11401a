// dvrclient against a running network server.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "remotegate/tests/server_fixture.h"

namespace {

struct ToolRun {
  int exitCode;
  std::string output;
};

class DvrClientTool : public rgate::testing::ServerTest {
 protected:
  void SetUp() override {
    WriteConfig(rgate::testing::BasicConfig());
    WriteStandardUsers();
    StartServer();
  }
  // Runs the tool with the password on its standard input.
  ToolRun Tool(const std::string& args, const std::string& password = "") {
    const std::string command = "echo '" + password + "' | " + DVRCLIENT_TOOL + " --port " +
                                std::to_string(port()) + " " + args + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    const int status = ::pclose(pipe);
    return {WEXITSTATUS(status), output};
  }
};

TEST_F(DvrClientTool, LogsInShowsTheHelloAndListsCameraNames) {
  const ToolRun run = Tool("--user guest hello names names 2 version echo", "visit");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::string want_start = "login: OK rights=0001000200\nhello: version=V1009 key=";
  EXPECT_EQ(run.output.substr(0, want_start.size()), want_start) << run.output;
  EXPECT_NE(run.output.find(" pos=0 channels=4 cameras=1100\n"
                            "camera 00: Front door\ncamera 02: Yard\n"
                            "camera 02: Yard\n"
                            "version: FV000000\necho: ST\n"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("key=00000000"), std::string::npos);
}

TEST_F(DvrClientTool, ScrambledLoginAndRefusals) {
  EXPECT_EQ(Tool("--user admin --scramble echo", "Secret1").exitCode, 0);
  const ToolRun refused = Tool("--user admin hello", "wrong");
  EXPECT_EQ(refused.exitCode, 3);
  EXPECT_EQ(refused.output, "login: NO rights=\n");
  // Without a login the hello goes unanswered.
  EXPECT_EQ(Tool("--timeout 300 hello").exitCode, 4);
  EXPECT_EQ(Tool("frobnicate").exitCode, 1);
  EXPECT_EQ(Tool("--help").exitCode, 0);
}

}  // namespace
