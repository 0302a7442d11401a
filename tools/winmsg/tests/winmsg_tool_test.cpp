// The winmsg tool against a listening copy of itself.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/tests/temp_root.h"
#include "platform/win/winmsg.h"

namespace {

using ::testing::StartsWith;

// The tool's path is a macro that the build has to define.
std::string Tool() { return WINMSG_TOOL; }

struct Result {
  int status;
  std::string out;
};

// Standard error is dropped, so out holds just what the tool prints as its result. A tool that
// does not exit by itself gives -1.
Result RunTool(const std::string& args) {
  std::string command = Tool() + " " + args + " 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  Result r{-1, {}};
  char buffer[512];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) r.out.append(buffer, n);
  int status = ::pclose(pipe);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Blocks until the listener has printed a line, which works because the tool flushes after each
// message. At the end of the output it gives an empty string.
std::string ReadLine(FILE* pipe) {
  char line[4096];
  return std::fgets(line, sizeof line, pipe) ? line : "";
}

}  // namespace

TEST(WinMsgTool, ListsSendsPostsAndListens) {
  TempRoot root;
  FILE* listener = ::popen((Tool() + " listen \"DVR Replay\" --result 7 --count 3").c_str(), "r");
  ASSERT_TRUE(listener);
  // The listener starts in its own process, so its title is awaited for up to 500 times 10 ms,
  // about five seconds.
  for (int i = 0; i < 500 && !win::FindWindow("dvr replay"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));

  Result list = RunTool("list");
  EXPECT_EQ(list.status, 0);
  EXPECT_THAT(list.out, StartsWith("DVR Replay\t"));

  Result copy = RunTool("--from Recorder copydata 'dvr replay' 0 --text 2024030710000005");
  EXPECT_EQ(copy.status, 0);
  EXPECT_EQ(copy.out, "7\n");
  // The sixteen characters come back as sixteen bytes in hex, 2024 as 32303234.
  EXPECT_THAT(ReadLine(listener), StartsWith(
            "send 0x004A wParam=0 lParam=0 dwData=0 bytes=16 "
            "data=32303234303330373130303030303035 from=\"Recorder\""));

  EXPECT_EQ(RunTool("post 'DVR REPLAY' 0x7ff 3 6").status, 0);
  EXPECT_THAT(ReadLine(listener), StartsWith("post 0x07FF wParam=3 lParam=6 from=\"winmsg\" p"));
  EXPECT_EQ(RunTool("send 'DVR Replay' 0x400 1 -1").out, "7\n");
  EXPECT_THAT(ReadLine(listener), StartsWith("send 0x0400 wParam=1 lParam=-1"));
  // The copydata, post and send above make up the three messages of --count 3, so the listener has
  // ended by itself and pclose does not hang.
  EXPECT_EQ(::pclose(listener), 0);

  EXPECT_EQ(RunTool("send Nobody 0x400").status, 1);
  // Exit code 2 and not 1 shows that the number is parsed before delivery is tried, since the
  // listener has gone by now.
  EXPECT_EQ(RunTool("send 'DVR Replay' twelve").status, 2);
  // "0g" has an even length, so it passes the first check and fails on the digit itself.
  EXPECT_EQ(RunTool("copydata x 1 --hex 0g").status, 2);
  EXPECT_EQ(RunTool("--help").status, 0);
}

// A listener sends the lines of its input from its own endpoint, so that a
// receiver sees it as the program whose title it took, and answers the
// messages that come meanwhile.
TEST(WinMsgTool, AListenerSendsItsInputFromItsOwnEndpoint) {
  TempRoot root;
  std::vector<win::Message> received;
  win::Endpoint receiver("Dvr", [&](const win::Message& m) -> win::LRESULT {
    received.push_back(m);
    return 5;
  });
  ASSERT_TRUE(receiver.IsValid());
  // The doubled backslashes leave the newlines to the shell's printf. Of the four lines the bogus
  // one is reported and skipped, so three messages arrive.
  const std::string input =
      "send Dvr 0x401 1 2\\ncopydata Dvr 13 --text two words\\nbogus line\\npost Dvr 0xFBC 2 3\\n";
  FILE* listener = ::popen(
      ("printf '" + input + "' | " + Tool() + " listen RemoteGate --count 1").c_str(), "r");
  ASSERT_TRUE(listener);
  // The receiver must dispatch while it waits, because the listener's synchronous sends are
  // answered from here. The deadline keeps a failure from hanging the test.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (received.size() < 3 && std::chrono::steady_clock::now() < end) receiver.WaitAndDispatch(50);
  ASSERT_EQ(received.size(), 3u);
  for (const win::Message& m : received) EXPECT_TRUE(win::IsFromWindow(m, "RemoteGate"));
  EXPECT_EQ(received[0].message, 0x401u);
  EXPECT_EQ(received[1].dwData, 13u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(received[1].data.data()), received[1].data.size()),
            "two words");
  EXPECT_TRUE(received[2].posted);
  // The post prints no result, which is why three messages give two lines.
  EXPECT_EQ(ReadLine(listener), "5\n");  // the answers of the two sends
  EXPECT_EQ(ReadLine(listener), "5\n");
  // The input has ended or soon will, yet the listener still answers. This is the first message it
  // receives, so it meets --count 1 and ends the listener.
  EXPECT_EQ(win::SendMessage("RemoteGate", 0x400, 0, 0).status, win::SendStatus::Ok);  // --count 1
  EXPECT_THAT(ReadLine(listener), StartsWith("send 0x0400"));
  EXPECT_EQ(::pclose(listener), 0);
}
