// dvrclient against a running network server.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include <unistd.h>

// The text-search fixture first: it brings the server's after the store's
// headers, which Qt's macros would break.
#include "remotegate/tests/text_search_fixture.h"
#include "tools/dvrclient/tests/tool_shell.h"

#include "common/records/program_records.h"
#include "common/records/rgate_records.h"
#include "platform/win/file_lock.h"
#include "platform/win/paths.h"
#include "platform/win/tests/free_port.h"
#include "platform/win/winmsg.h"
#include "remotegate/tests/fake_recorder.h"
#include "remotegate/tests/server_fixture.h"

namespace {

using dvrclient::testing::ToolRun;

// Runs the tool against the main port with the password on its standard input.
ToolRun RunTool(int port, const std::string& args, const std::string& password) {
  // The shell gets the password inside single quotes, so it must not contain one itself. The echo
  // ends it with a newline.
  return dvrclient::testing::Shell("echo '" + password + "' | " + DVRCLIENT_TOOL + " --port " +
                                   std::to_string(port) + " " + args);
}

class DvrClientTool : public rgate::testing::ServerTest {
 protected:
  // The configuration and the users are written before the server starts, so it finds them when it
  // comes up.
  void SetUp() override {
    WriteConfig(rgate::testing::BasicConfig());
    WriteStandardUsers();
    StartServer();
  }
  ToolRun Tool(const std::string& args, const std::string& password = "") {
    return RunTool(port(), args, password);
  }
};

TEST_F(DvrClientTool, LogsInShowsTheHelloAndListsCameraNames) {
  // Five commands share one log-in and their output must follow in the order given. "names" prints
  // both cameras and "names 2" prints the Yard line again, which is why it is expected twice.
  const ToolRun run = Tool("--user guest hello names names 2 version echo", "visit");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::string want_start = "login: OK rights=0001000200\nhello: version=V1009 key=";
  // The key is not fixed, so the output is compared up to "key=" and then again from the text
  // behind it.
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
  // The whole output is compared, which also shows that "hello" was not run after the refusal.
  EXPECT_EQ(refused.output,
            "login: NO rights=\n"
            "dvrclient: the server refused the log-in of \"admin\": the name or password is "
            "wrong, or the account lacks the remote right\n");
  EXPECT_EQ(Tool("--help").exitCode, 0);
}

// Each mistake is named at once (the arguments before any connection) with
// its exit status.
TEST_F(DvrClientTool, MistakesAreNamedWithTheirStatus) {
  // All but the last case fail on the arguments, so their output has no log-in line and the status
  // is 2. Camera 7 is within 0 to 31, and only the server's answer shows that it does not exist;
  // hence the log-in line and status 1. In "names x" the camera is optional, so x is taken as the
  // next command.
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

// The setup commands through an administrator's log-in, and what a
// visitor's gets.
TEST_F(DvrClientTool, SetupFetchesAndInstallsTheConfigurationAndTheUsers) {
  const std::string dir = root_.path().string();
  // The port is asked from the running server, so the test depends on no fixed number.
  const std::string setup = " --setup-port " + std::to_string(frame().SetupPort()) + " setup ";
  const ToolRun get = Tool("--user admin" + setup + "get-config " + dir + "/got.dat", "Secret1");
  ASSERT_EQ(get.exitCode, 0) << get.output;
  std::string config = win::ReadWholeFile(dir + "/got.dat").value_or("");
  // Asserted, not just expected: the replace below needs a valid position and would throw on npos.
  ASSERT_NE(config.find("CAMERA_NAME=Front door"), std::string::npos) << config;
  // The new name is one byte shorter, so the upload also differs from the download in length.
  config.replace(config.find("Front door"), 10, "Side door");
  // The stream is a temporary, closed at the end of this statement, so the file is complete on
  // disk before the tool reads it.
  std::ofstream(dir + "/put.dat") << config;
  const ToolRun put = Tool("--user admin" + setup + "put-config " + dir + "/put.dat", "Secret1");
  EXPECT_EQ(put.exitCode, 0) << put.output;
  // The server's own file can be checked right away: the tool ends with 0 only after the server
  // has answered the echo behind the upload.
  EXPECT_NE(win::ReadWholeFile(win::WindowsDirectory() / "halvane.dat")
                .value_or("")
                .find("CAMERA_NAME=Side door"),
            std::string::npos);

  const ToolRun users = Tool("--user admin" + setup + "get-users " + dir + "/users", "Secret1");
  EXPECT_EQ(users.exitCode, 0) << users.output;
  // 932 bytes are the 4-byte count and four entries of 232.
  EXPECT_NE(users.output.find("get-users: 932 bytes"), std::string::npos) << users.output;
  EXPECT_NE(users.output.find("user guest: rights=0001000 level=2\n"), std::string::npos)
      << users.output;
  // The table goes back just as it was fetched, passwords empty, and the log-in after it shows
  // that the server kept the password it had.
  const ToolRun back = Tool("--user admin" + setup + "put-users " + dir + "/users", "Secret1");
  EXPECT_EQ(back.exitCode, 0) << back.output;
  EXPECT_EQ(Tool("--user admin hello", "Secret1").exitCode, 0);  // the password stayed

  // The guest's name and password are right, as the first test shows, so status 4 comes from the
  // setup port giving no file and not from the log-in, which would end with 3.
  const ToolRun visitor = Tool("--user guest" + setup + "get-config " + dir + "/no.dat", "visit");
  EXPECT_EQ(visitor.exitCode, 4) << visitor.output;
}

TEST_F(DvrClientTool, AudioModeAsksTheRecorder) {
  rgate::testing::FakeRecorder recorder;
  ASSERT_TRUE(recorder.valid());
  const ToolRun run = Tool("--user admin audio-mode 3 L", "Secret1");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // The tool may end before the post has reached the recorder, so messages are pumped until one
  // shows up.
  EXPECT_TRUE(rgate::testing::PumpUntil([&] { return !recorder.Posts().empty(); }));
  // Stops the test here if nothing came, because the next line reads the first element.
  ASSERT_FALSE(recorder.Posts().empty());
  EXPECT_EQ(recorder.Posts()[0],
            (rgate::testing::FakeRecorder::Posted{dvr::records::WM_CHANNEL_COMMAND, 3, 6}));
  // A letter that is not a mode is a mistake in the arguments, hence status 2.
  EXPECT_EQ(Tool("--user admin audio-mode 3 X", "Secret1").exitCode, 2);
}

// "station" as the central station of a server that reports to it.
class DvrClientStation : public rgate::testing::ServerTest {
 protected:
  // Points the server's reports at the port where the tool will listen. LOCALIP is a made-up
  // address, so finding it in the printed report shows that it came from this setting.
  void SetUp() override {
    WriteConfig(rgate::testing::BasicConfig() +
                "[CMS]\nUSECMS=1\n[CMSNETSETTING]\nSERVERIP=127.0.0.1\nSERVERPORT=" +
                std::to_string(stationPort_) + "\nLOCALIP=10.9.8.7\n");
    rgate::FrameOptions options;
    options.watcher.firstWait = std::chrono::minutes(5);  // no state report of its own here
    StartServer(options);
  }
  // Set when the fixture is constructed, before SetUp puts it into the configuration. The tool
  // then listens on the same number.
  const int stationPort_ = win::testing::FreePort();
};

TEST_F(DvrClientStation, PrintsTheReportsOfTheRecordersNotices) {
  const int stationPort = stationPort_;
  // Guards output, which the tool's thread appends to while this thread searches it.
  std::mutex mutex;
  std::string output;
  std::atomic<bool> done = false;
  int status = -1;
  std::thread tool([&] {
    // The tool gives up after 8 seconds, before the 10 seconds this test waits for it, so a
    // missing report ends with the tool's own message and not with a long join. Its error output
    // is joined to the pipe to show in a failure.
    const std::string command = std::string(DVRCLIENT_TOOL) + " --timeout 8000 station " +
                                std::to_string(stationPort) + " 1 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    char buffer[512];
    // Plain reads: the line that the station listens must show at once.
    for (ssize_t n; (n = ::read(::fileno(pipe), buffer, sizeof buffer)) > 0;) {
      std::lock_guard lock(mutex);
      output.append(buffer, static_cast<size_t>(n));
    }
    // Stored before done is set, so whoever sees done also sees the status.
    status = WEXITSTATUS(::pclose(pipe));
    done = true;
  });
  // Returns a copy made under the lock, so the search runs on text that no longer changes.
  auto text = [&] {
    std::lock_guard lock(mutex);
    return output;
  };
  // The notice must wait for this line: a report sent before the tool listens would find no one to
  // connect to.
  EXPECT_TRUE(rgate::testing::PumpUntil([&] { return text().find("station:") != std::string::npos; }));
  rgate::testing::FakeRecorder recorder;
  // The mask 0x3 comes back as second=0x3 in the printed line, and this kind of notice as the code
  // MO.
  dvr::records::tagEVENT_NOTICE motion;
  motion.kind = 0;
  motion.cameraMask = 0x3;
  motion.index = -1;
  // Sent from a thread of its own, so that this one is free to pump messages while the notice is
  // delivered.
  std::thread sender([&] {
    win::SendOptions from;
    from.sender = "DVR";
    win::SendCopyData(rgate::kServerTitle, rgate::CDS_EVENT_NOTICE, win::RecordBytes(motion), from);
  });
  EXPECT_TRUE(rgate::testing::PumpUntil([&] { return done.load(); }, std::chrono::seconds(10)));
  // Both threads use locals of this test, so they are joined before it returns; after the join,
  // status can be read without a lock.
  sender.join();
  tool.join();
  EXPECT_EQ(status, 0) << text();
  EXPECT_NE(text().find("report: 72 bytes MO flag=1 first=0x0 second=0x3 address=10.9.8.7 time="),
            std::string::npos)
      << text();
}

// The point-of-sale commands: the lists, a search with each hit's pictures,
// and the jumps, against lines pointing at stored frames.
class DvrClientText : public rgate::testing::TextSearchFixture {};

TEST_F(DvrClientText, ListsSearchesAndJumps) {
  // The search below must find just the first line: the second belongs to camera 1, and the 30 of
  // the third lies outside the range 10 to 20. The item search with 20 to 40 finds the third
  // instead.
  std::vector<rgate::testing::StoredLine> lines = {
      {0, 3, "SALE TOTAL 12.50 EUR"}, {1, 3, "camera 1 TOTAL 12 EUR"}, {0, 9, "TOTAL 30 EUR"}};
  Record(lines);
  Start();
  auto tool = [&](const std::string& args) { return RunTool(port(), "--user admin " + args, "Secret1"); };
  // Without a number "items" prints the event list, with one the items of that camera. Cameras 3
  // and 2 cover lists with a count of 0, which must not end the run.
  const ToolRun lists = tool("items items 0 items 3 items 2");
  EXPECT_EQ(lists.exitCode, 0) << lists.output;
  EXPECT_NE(lists.output.find("events Sale,Refund,\ncount 3\nitems 1Total,0Cashier,\ncount 2\n"
                              "items X,\ncount 0\nitems 0,\ncount 0\n"),
            std::string::npos)
      << lists.output;

  const std::string pictures = (root_.path() / "hits.m4v").string();
  // The query's "total" is lower case and the stored text upper case, so this also covers a match
  // that ignores case. The file name at the end makes the tool fetch the hit's pictures.
  const ToolRun search = tool("textsearch 2024-03-10 09:59:00 10:00:59 0 'total//x/10,20/' 9 2 " + pictures);
  EXPECT_EQ(search.exitCode, 0) << search.output;
  EXPECT_NE(search.output.find("hit 1 2024-03-10 10:00:00.000 camera 00 position 00000"), std::string::npos)
      << search.output;
  // The frames come after the end line, since pictures are fetched once the search is over. The
  // frame before the hit is sent too.
  EXPECT_NE(search.output.find(" text SALE TOTAL 12.50 EUR\nend camera 00 hits 1\n"
                               "frame 2024-03-10 09:59:59.400 camera 00 key 2 bytes 3000 text 0\n"
                               "frame 2024-03-10 10:00:00.000 camera 00 key 0 bytes 400 text 0\n"),
            std::string::npos)
      << search.output;
  // The file holds nothing but the two frames: 3000 + 400 bytes.
  EXPECT_EQ(std::filesystem::file_size(pictures), 3400u);

  // No file name here, so the command ends with the search and fetches no pictures.
  const ToolRun items = tool("itemsearch 2024-03-10 09:59:00 10:00:59 0 '2 0,20,40/'");
  EXPECT_NE(items.output.find(" text TOTAL 30 EUR\nend camera 00 hits 1\n"), std::string::npos) << items.output;

  // The first jump has whole seconds and goes out as "TC", the second has milliseconds and goes
  // out as "MM", so one run covers both requests. Each must bring the frame at the asked time and
  // the one before it.
  const ToolRun jumps = tool("jump 2024-03-10 10:00:01 1 jump 2024-03-10 10:00:01.600 0");
  EXPECT_EQ(jumps.exitCode, 0) << jumps.output;
  EXPECT_NE(jumps.output.find("frame 2024-03-10 10:00:00.400 camera 01 key 2 bytes 3000 text 0\n"
                              "frame 2024-03-10 10:00:01.000 camera 01 key 0 bytes 400 text 0\n"
                              "frame 2024-03-10 10:00:01.400 camera 00 key 2 bytes 3000 text 0\n"
                              "frame 2024-03-10 10:00:01.600 camera 00 key 0 bytes 400 text 0\n"),
            std::string::npos)
      << jumps.output;
  EXPECT_EQ(tool("jump 2024-13-10 10:00:00 0").exitCode, 2) << "refused before connecting";
  // The date is valid but nothing is stored on that day, so the refusal comes from the server,
  // with status 1 and not the 2 of a bad argument.
  const ToolRun none = tool("jump 2024-03-11 10:00:00.000 0");
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_NE(none.output.find("refused: EX 03\n"), std::string::npos) << none.output;
}

}  // namespace
