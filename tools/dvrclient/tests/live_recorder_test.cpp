// dvrclient's live commands against RemoteGate beside the recorder on the
// simulated board: real cameras, real encoders, files ffprobe reads.

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <regex>
#include <thread>

#include "platform/win/tests/free_port.h"
#include "platform/win/tests/temp_root.h"
#include "tools/dvrrecord/child_process.h"
#include "tools/dvrrecord/recording_run.h"

namespace {

using namespace std::chrono_literals;
using recording_run::ProgramOutput;
using recording_run::RunProgram;

// Runs the recorder in a background thread and drives it from outside as a user would: dvrclient
// and m4sim-ctl run as separate programs, and the checks read the lines they print and what
// ffprobe decodes from the saved files. Run must come first in a test, since it chooses the
// settings, starts the thread and waits until the main port accepts connections. Client and Probe
// then work through the ports and the temporary folder held in the fixture. TearDown joins the
// thread before it looks at the recorder's result, so a test lasts at least as long as its
// recording.
std::filesystem::path Programs() { return std::getenv("DVR_TEST_BIN"); }

using win::testing::FreePort;

// A readiness probe: it connects to the loopback address and closes again without sending a byte,
// so the server sees a connection that ends at once.
bool Accepts(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  // The search resumes one character after the start of the last match, so overlapping matches
  // count too: "aa" occurs twice in "aaa".
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The recorder with remote access on runs for `seconds`, RemoteGate
// started by it; the test talks to both meanwhile.
class LiveRecorderTest : public ::testing::Test {
 protected:
  // The assertions and the skip in here leave only this function, not the test that called it, so
  // the caller has to check for both before going on.
  void Run(int resolution, bool pal, int seconds) {
    // Skipping comes before run_ is created and the thread is started, which leaves TearDown
    // nothing to join or check.
    if (recording_run::FaketimeLibrary().empty()) GTEST_SKIP() << "libfaketime is not installed";
    ::setenv("DVR_ADMIN_PASSWORD", "Secret1", 1);
    recording_run::RunSettings s;
    s.programs = Programs();
    // Five cameras: the recorder's 16-way screen takes each camera's
    // picture at its full size (four share one picture on a quad screen).
    s.cameras = 5;
    s.resolution = resolution;
    s.from = std::time(nullptr);
    // The recording covers the next `seconds` of real time, so all the client work of a test has
    // to fit between the server coming up and this end.
    s.to = s.from + seconds;
    // NETPORT1 and NETPORT9 must be the ports that Client passes as --port and --live-port; the
    // other three need only be free. VideoSort decides the picture height the tests expect: 480
    // lines for "0", 576 for "1".
    s.settings = {{"System", "RemoteNetUse", "1"},
                  {"System", "NETPORT1", std::to_string(mainPort_)},
                  {"System", "NETPORT2", std::to_string(FreePort())},
                  {"System", "NETPORT3", std::to_string(FreePort())},
                  {"System", "NETPORT5", std::to_string(FreePort())},
                  {"System", "NETPORT9", std::to_string(livePort_)},
                  {"System", "VideoSort", pal ? "1" : "0"}};
    run_ = std::make_unique<recording_run::RecordingRun>(s);
    std::string failure;
    ASSERT_TRUE(run_->Prepare(failure)) << failure;
    // A viewer who may see cameras 0 to 2 of the four.
    const ProgramOutput guest =
        RunProgram(Programs() / "dvrconfig",
                   {"user", "add", "viewer", "--rights", "remote", "--cameras", "7"},
                   {"DVR_USER_PASSWORD=visit"});
    // The value 7 given to --cameras is a bit mask: binary 111 sets bits 0, 1 and 2. A failure
    // here returns before the thread exists.
    ASSERT_EQ(guest.status, 0) << guest.output;
    // The thread writes result_, so nothing may read it before the join. From here on the thread
    // must also be joined on every way out, because destroying a joinable std::thread ends the
    // program.
    thread_ = std::thread([this] { result_ = run_->Run(); });
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (!Accepts(mainPort_) && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(100ms);
    // The loop above ends on success or on the deadline alike, so one more connection tells which
    // it was.
    ASSERT_TRUE(Accepts(mainPort_)) << "RemoteGate did not come up";
  }
  // gtest calls this after a failed assertion or a skip in the test body as well, which is why the
  // join belongs here and not at the end of each test.
  void TearDown() override {
    if (thread_.joinable()) thread_.join();
    if (run_) {
      EXPECT_TRUE(result_.ok()) << result_.failure << result_.errors;
    }
  }
  // Runs dvrclient to its end and returns its status and output. The fixture's options come first
  // and the caller's words last; a --timeout among those words keeps the default of 15000 from
  // being added.
  ProgramOutput Client(const std::string& user, const std::string& password,
                       std::vector<std::string> args) {
    std::vector<std::string> all = {"--port", std::to_string(mainPort_), "--live-port",
                                    std::to_string(livePort_), "--user", user, "--out",
                                    (root_.path() / "out").string()};
    // RemoteGate accepts before the recorder's cameras capture: on a loaded
    // machine the first frame may take longer than dvrclient's 5 s.
    if (std::find(args.begin(), args.end(), "--timeout") == args.end())
      all.insert(all.end(), {"--timeout", "15000"});
    all.insert(all.end(), args.begin(), args.end());
    return RunProgram(Programs() / "dvrclient", all, {"DVR_PASSWORD=" + password}, 30000);
  }
  // What ffprobe makes of a file: "codec,width,height,frames".
  std::string Probe(const std::string& file) {
    const ProgramOutput probe = RunProgram(
        "/usr/bin/ffprobe",
        {"-v", "error", "-f", "m4v", "-count_frames", "-select_streams", "v:0", "-show_entries",
         "stream=codec_name,width,height,nb_read_frames", "-of", "csv=p=0",
         (root_.path() / file).string()});
    EXPECT_EQ(probe.status, 0) << probe.output;
    // Only the first line is kept; without a line break find returns npos and substr returns the
    // whole text.
    return probe.output.substr(0, probe.output.find('\n'));
  }

  TempRoot root_;
  // Both ports are picked when the fixture is built, before Run writes them into the settings.
  // gtest builds a new fixture for each test, so the tests don't share them.
  int mainPort_ = FreePort();
  int livePort_ = FreePort();
  std::unique_ptr<recording_run::RecordingRun> run_;
  recording_run::RunResult result_;
  std::thread thread_;
};

TEST_F(LiveRecorderTest, LiveStreamsAndSnapshotsFromA704x480Camera) {
  Run(4, false, 30);
  // Without this check the test would go on against a server that isn't there.
  if (IsSkipped() || HasFatalFailure()) return;
  // Cameras 1 and 3 as recorded, on both ports: each a key frame first with
  // continuation 0, then the next frame at once.
  for (const char* command : {"live", "stream"}) {
    SCOPED_TRACE(command);
    const ProgramOutput run = Client("admin", "Secret1", {"--frames", "8", command, "1,3"});
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* camera : {"01", "03"}) {
      // The pattern ties two frame lines of one camera together: nothing but a single "file:" line
      // may stand between the key frame and its follower, so a frame of the other camera in
      // between would not match.
      const std::regex first(std::string("frame: camera=") + camera +
                             " type=I kind=E size=704x480 continuation=0 [^\n]*\n"
                             "(file: [^\n]*\n)?frame: camera=" + camera +
                             " type=[IP] kind=E size=704x480 continuation=1");
      EXPECT_TRUE(std::regex_search(run.output, first)) << camera << "\n" << run.output;
      // The 14 characters are exactly "mpeg4,704,480,"; the frame count after them is left open.
      EXPECT_EQ(Probe(std::string("out-cam") + camera + ".m4v").substr(0, 14), "mpeg4,704,480,");
    }
  }
  // Smaller pictures, encoded again.
  struct Small {
    const char* mode;
    const char* size;
  };
  for (const Small& s : {Small{"2", "352x240"}, Small{"3", "176x112"}}) {
    const ProgramOutput run = Client("admin", "Secret1", {"--frames", "5", "--size", s.mode, "live", "1"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(std::string("camera=01 type=I kind=U size=") + s.size + " continuation=0"),
              std::string::npos) << run.output;
    std::string want = std::string("mpeg4,") + s.size;
    // Turns "mpeg4,352x240" into ffprobe's form "mpeg4,352,240". The first x is the right one, as
    // "mpeg4" has none.
    want[want.find('x')] = ',';
    EXPECT_EQ(Probe("out-cam01.m4v").substr(0, want.size()), want);
  }
  // A lost camera reports "no frame" once, then streams again.
  {
    // Client would block until dvrclient ends, but the signal has to be cut while the stream is
    // running, hence a child process that is waited for later.
    recording_run::ChildProcess client(
        Programs() / "dvrclient", root_.path() / "loss.txt",
        {"--port", std::to_string(mainPort_), "--user", "admin", "--frames", "60", "--out",
         (root_.path() / "loss").string(), "live", "1"},
        {"DVR_PASSWORD=Secret1"}, true);
    std::this_thread::sleep_for(700ms);
    // The simulator counts cameras from 1, so its camera 2 is the client's camera 1.
    EXPECT_EQ(RunProgram(Programs() / "m4sim-ctl", {"loss", "2", "on"}).status, 0);
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(RunProgram(Programs() / "m4sim-ctl", {"loss", "2", "off"}).status, 0);
    ASSERT_TRUE(client.Wait(20000));
    const std::string out = client.Errors();
    EXPECT_EQ(Count(out, "status: camera=01 code=2200"), 1) << out;
    const size_t lost = out.find("status: camera=01 code=2200");
    ASSERT_NE(lost, std::string::npos);
    // Searching from the loss onwards keeps the key frame that opened the stream from satisfying
    // the check.
    EXPECT_NE(out.find("frame: camera=01 type=I kind=E size=704x480 continuation=0", lost),
              std::string::npos) << "the stream starts again after the loss\n" << out;
  }
  // Camera rights: the viewer never gets camera 3, on either port.
  for (const char* command : {"live", "stream"}) {
    // Camera 3 sends nothing to this user, so the caller's own 2000 replaces the long default
    // wait. The exit status isn't checked, just the frame lines.
    const ProgramOutput run = Client("viewer", "visit", {"--frames", "6", "--timeout", "2000", command, "2,3"});
    EXPECT_EQ(Count(run.output, "frame: camera=03"), 0) << run.output;
    EXPECT_GT(Count(run.output, "frame: camera=02"), 0) << run.output;
  }
  const ProgramOutput refused = Client("viewer", "visit", {"snapshot", "3"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.output.find("snapshot: camera=03 refused=1100"), std::string::npos) << refused.output;
}

TEST_F(LiveRecorderTest, SnapshotOfA704x576Camera) {
  Run(4, true, 20);
  if (IsSkipped() || HasFatalFailure()) return;
  // The camera's first pictures may come a little after the server.
  ProgramOutput run;
  // Up to 20 tries with 250 ms between them. `run` lives outside the loop so that the last output
  // is there for the failure message.
  for (int i = 0; i < 20; ++i) {
    run = Client("admin", "Secret1", {"snapshot", "0", "33"});
    if (run.status == 0) break;
    std::this_thread::sleep_for(250ms);
  }
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("snapshot: camera=00 type=I resolution=5"), std::string::npos) << run.output;
  // The whole line is compared here, including the count: a snapshot file holds exactly one frame.
  EXPECT_EQ(Probe("out-snapshot-cam00.m4v"), "mpeg4,704,576,1");
}

}  // namespace
