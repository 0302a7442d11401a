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
  EXPECT_EQ(refused.output,
            "login: NO rights=\n"
            "dvrclient: the server refused the log-in of \"admin\": the name or password is "
            "wrong, or the account lacks the remote right\n");
  EXPECT_EQ(Tool("--help").exitCode, 0);
}

// Each mistake is named at once (the arguments before any connection) with
// its exit status.
TEST_F(DvrClientTool, MistakesAreNamedWithTheirStatus) {
  const struct {
    const char* args;
    int status;
    const char* message;
  } cases[] = {
      {"hello", 2,
       "dvrclient: --user NAME is needed: the server answers nothing before a log-in (see "
       "dvrclient --help)\n"},
      {"--user guest frobnicate", 2,
       "dvrclient: unknown command 'frobnicate' (see dvrclient --help)\n"},
      {"--user guest names x", 2, "dvrclient: unknown command 'x' (see dvrclient --help)\n"},
      {"--user guest names 32", 2,
       "dvrclient: camera 32 is out of range (0 to 31) (see dvrclient --help)\n"},
      {"--user guest --bogus", 2, "dvrclient: unknown argument '--bogus' (see dvrclient --help)\n"},
      {"--user guest --timeout soon hello", 2,
       "dvrclient: --timeout needs a number (see dvrclient --help)\n"},
      {"--user guest names 7", 1,
       "login: OK rights=0001000200\ndvrclient: the server has no camera 7 (\"names\" lists "
       "them all)\n"},
  };
  for (const auto& c : cases) {
    const ToolRun run = Tool(c.args, "visit");
    EXPECT_EQ(run.exitCode, c.status) << c.args;
    EXPECT_EQ(run.output, c.message) << c.args;
  }
}

}  // namespace
