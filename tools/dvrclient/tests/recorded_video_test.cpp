// dvrclient against the network server on a recording the recorder made of
// its four simulated cameras (one run of 20 s for the whole program), with
// motion in a region of the second camera for a while: the calendar, frame
// steps, playback, both forms of download and the motion search.

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

// Before Qt's headers, whose keyword macros would take field names.
#include "tools/dvrrecord/recording_run.h"
#include "common/config/user_store.h"
#include "platform/recstore/day_index.h"
#include "platform/recstore/db_disk_reader.h"
#include "platform/win/paths.h"
#include "platform/win/profile.h"
#include "remotegate/tests/server_fixture.h"
#include "tools/dvrclient/tests/tool_shell.h"
#include "remotegate/tests/test_client.h"

namespace {

namespace fs = std::filesystem;

using dvrclient::testing::DecodedFrames;
using dvrclient::testing::Shell;
using dvrclient::testing::ToolRun;

// Makes one 20 s recording with four simulated cameras, then starts the network server inside the
// test process and asks it for that recording through dvrclient. The order matters: the recorder
// has to finish, and the accounts and the remote setting have to be written, before StartServer,
// and Client needs the port of the running server. Each block then checks one command against
// facts known from the recording, such as the times of the motion steps. The last block speaks the
// protocol directly to put two searches on one connection.
std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  // A file that can't be opened gives an empty string and no error.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Milliseconds since the epoch of a local "YYYY-MM-DD HH:MM:SS.mmm".
int64_t LocalMs(const std::string& text) {
  std::tm tm{};
  int ms = 0;
  std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d.%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
              &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &ms);
  // std::tm counts years from 1900 and months from 0, so 2026-03 becomes 126 and 2. The -1 below
  // lets mktime work out whether summer time applies.
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  tm.tm_isdst = -1;
  // Widened before the multiplication, so the product is computed in 64 bits. The milliseconds are
  // read as a plain number, which is right for three digits: ".005" adds 5.
  return int64_t(std::mktime(&tm)) * 1000 + ms;
}

// Takes the date and the time of each hit line, the two words between "hit" and "camera", in the
// order printed.
std::vector<int64_t> HitTimes(const std::string& output) {
  std::vector<int64_t> hits;
  const std::regex hit("hit (\\S+ \\S+) camera");
  for (std::sregex_iterator it(output.begin(), output.end(), hit), end; it != end; ++it)
    hits.push_back(LocalMs((*it)[1]));
  return hits;
}

class RecordedVideoTest : public ::testing::Test {
 protected:
  // The password reaches dvrclient on standard input, while `args` goes into the shell line
  // unquoted, so the shell splits it into words.
  ToolRun Client(const std::string& user, const std::string& password, const std::string& args) {
    return Shell("echo '" + password + "' | " + DVRCLIENT_TOOL + " --timeout 15000 --port " +
                 std::to_string(frame_->MainPort()) + " --user " + user + " " + args);
  }
  void StartServer() {
    rgate::testing::EnsureApplication();
    rgate::FrameOptions options;
    options.bindAddress = "127.0.0.1";
    // Port 0 lets the system choose a free one; Client asks the frame for the number afterwards.
    options.mainPort = 0;
    frame_ = std::make_unique<rgate::CRGateMainFrame>(options);
    ASSERT_TRUE(frame_->Create());
    ASSERT_TRUE(frame_->IsServing());
  }
  void TearDown() override { frame_.reset(); }

  TempRoot root_{"dvr-recorded-video"};
  std::unique_ptr<rgate::CRGateMainFrame> frame_;
};

TEST_F(RecordedVideoTest, TheRecordersOwnRecordingReachesTheClient) {
  using namespace recording_run;
  RunSettings s;
  s.programs = std::getenv("DVR_TEST_BIN");
  s.cameras = 4;
  s.from = ParseLocalTime("2026-03-28 12:00:00").value();
  s.to = ParseLocalTime("2026-03-28 12:00:20").value();
  s.stepsFromCapture = true;
  s.volumeKiB = 4096;
  // Motion runs from second 7 to second 13 on the simulator's camera 2, which is the client's
  // camera 1. The motion search below relies on both the camera and this window.
  s.steps = {{std::chrono::seconds(7), "motion 2 20 20 60 40"},
             {std::chrono::seconds(13), "motion 2 off"}};
  RecordingRun run(s);
  const RunResult result = run.Run();
  ASSERT_TRUE(result.ok()) << result.failure << "\n" << result.errors;
  ASSERT_EQ(result.steps.size(), 2u);

  // The network server on the same system folder, with two accounts.
  const fs::path config = win::WindowsDirectory() / "halvane.dat";
  ASSERT_TRUE(win::WritePrivateProfileInt("System", "RemoteNetUse", 1, config));
  using dvr::config::ScramblePassword;
  // The guest's field ends in 00000003, with bits 0 and 1 set: the calendar check below expects
  // camera 1 to show and camera 2 to be hidden. The admin's ends in FFFFFFFF.
  ASSERT_TRUE(dvr::config::UserStore(win::Hive::CurrentUser)
                  .WriteTable({"admin," + ScramblePassword("Secret1") + ",11111110FFFFFFFF,0,0",
                               "guest," + ScramblePassword("visit") + ",0001000200000003,0,0"},
                              0));
  StartServer();

  {
    SCOPED_TRACE("calendar");
    const ToolRun admin = Client("admin", "Secret1", "calendar 2026-03-28 12 1");
    ASSERT_EQ(admin.exitCode, 0) << admin.output;
    EXPECT_NE(admin.output.find("month 2026-03: 28\n"), std::string::npos) << admin.output;
    const std::regex day("day 2026-03-28 hour 12: ((?:[0-9a-f]{2} ?){32})\n");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(admin.output, m, day)) << admin.output;
    const std::string cells = m[1];
    // A cell is two hex digits and a space, so camera n starts at n * 3: camera 3 at 9. "ff"
    // stands for a camera without a recording in that hour.
    for (int camera = 0; camera < 4; ++camera) EXPECT_NE(cells.substr(size_t(camera) * 3, 2), "ff");
    for (int camera = 4; camera < 32; ++camera)
      EXPECT_EQ(cells.substr(size_t(camera) * 3, 2), "ff");
    EXPECT_NE(admin.output.find("minutes 2026-03-28 12 camera 01: 0"), std::string::npos);
    // Together with the line above: the first digit is 0 and the second is not.
    EXPECT_EQ(admin.output.find("minutes 2026-03-28 12 camera 01: 00"), std::string::npos)
        << "minute 0 is recorded";
    const ToolRun guest = Client("guest", "visit", "calendar 2026-03-28");
    ASSERT_TRUE(std::regex_search(guest.output, m, day)) << guest.output;
    const std::string seen = m[1];
    EXPECT_NE(seen.substr(3, 2), "ff");
    EXPECT_EQ(seen.substr(6, 2), "ff") << "camera 2 is not the guest's";
  }
  {
    SCOPED_TRACE("step");
    const fs::path file = root_.path() / "step.m4v";
    const ToolRun step =
        Client("admin", "Secret1", "step 2026-03-28 12:00 0 40 3 " + file.string());
    ASSERT_EQ(step.exitCode, 0) << step.output;
    std::istringstream lines(step.output);
    std::string line;
    int frames = 0;
    int64_t last = 0;
    while (std::getline(lines, line)) {
      if (line.rfind("frame ", 0) != 0) continue;
      // The first 40 frames must not go back in time. The 41st ends the loop with the count at 41,
      // which is what the check after the loop needs to show that a step back arrived.
      if (++frames > 40) break;                                 // the steps back
      if (line.find(" key 2 ") != std::string::npos) continue;  // a restart
      // "frame " takes 6 characters, and a time such as "2026-03-28 12:00:00.040" takes 23.
      const int64_t at = LocalMs(line.substr(6, 23));
      EXPECT_GE(at, last) << line;
      last = at;
    }
    EXPECT_GE(frames, 41) << step.output;
    EXPECT_GE(DecodedFrames(file), 40);
  }
  {
    SCOPED_TRACE("play");
    const fs::path file = root_.path() / "play.m4v";
    const ToolRun play =
        Client("admin", "Secret1", "play 2026-03-28 12:00:05 1 30 " + file.string());
    ASSERT_EQ(play.exitCode, 0) << play.output;
    EXPECT_NE(play.output.find(" camera 01 I open 0 "), std::string::npos) << play.output;
    EXPECT_LT(play.output.find(" open 0 "), play.output.find(" open 1 "));
    EXPECT_GE(DecodedFrames(file), 30) << play.output;
  }
  {
    SCOPED_TRACE("download");
    const fs::path frames = root_.path() / "frames";
    const ToolRun one =
        Client("admin", "Secret1", "download 2026-03-28 1 " + frames.string() + " 0");
    ASSERT_EQ(one.exitCode, 0) << one.output;
    // The command named camera 0, so no other camera's file may appear.
    EXPECT_FALSE(fs::exists(frames / "cam01.m4v"));
    EXPECT_GE(DecodedFrames(frames / "cam00.m4v"), 100) << one.output;
    // Form 2 into the folder of drive X, where the direct readers look.
    const fs::path copy = recstore::DriveDataFolder('X');
    const ToolRun two = Client("admin", "Secret1", "download 2026-03-28 2 " + copy.string());
    ASSERT_EQ(two.exitCode, 0) << two.output;
    int volumes = 0;
    for (const auto& item : fs::directory_iterator(copy)) {
      const std::string name = item.path().filename().string();
      if (name.rfind("M4DATA", 0) != 0) continue;
      ++volumes;
      // The five digits after the 6 characters of "M4DATA" are the volume number; atoi drops the
      // leading zeros, so 00012 gives 12.
      const uint32_t number = uint32_t(std::atoi(name.substr(6, 5).c_str()));
      const auto header = recstore::ReadVolumeFileHeader('X', number);
      ASSERT_TRUE(header) << name;
      EXPECT_EQ(header->volume, number);
      // The copy must equal the recorder's own volume on drive D byte for byte.
      EXPECT_EQ(Read(item.path()),
                Read(recstore::VolumePath(recstore::DriveDataFolder('D'), number)));
    }
    // The loop above checks nothing when the folder holds no volume, so the count has to be tested
    // too.
    EXPECT_GE(volumes, 1) << two.output;
    recstore::tagDAYINDEXENTRY entry{};
    EXPECT_TRUE(
        recstore::ReadDayEntries(copy, 20260328, recstore::DayIndexEntry(0, 12, 0), 1, &entry));
    EXPECT_NE(entry.used, 0u);
  }
  {
    SCOPED_TRACE("msearch");
    // The upper half of the picture (rows counted from the bottom); the
    // grain of a still picture moves 4 x 4 blocks by less than 20.
    const std::string zone = " 80 45,1,66,88";
    const ToolRun moving =
        Client("admin", "Secret1", "msearch 2026-03-28 12:00:00 12:00:59 1" + zone);
    ASSERT_EQ(moving.exitCode, 0) << moving.output;
    const std::vector<int64_t> hits = HitTimes(moving.output);
    EXPECT_GE(hits.size(), 2u) << moving.output;
    for (int64_t at : hits) {
      // Hits may lie from the sending of the first motion command to the completion of the second,
      // with 200 ms of slack at either end.
      EXPECT_GE(at, result.steps[0].sentMs - 200) << moving.output;
      EXPECT_LE(at, result.steps[1].doneMs + 200) << moving.output;
    }
    for (int camera : {0, 2, 3}) {
      const ToolRun still =
          Client("admin", "Secret1",
                 "msearch 2026-03-28 12:00:00 12:00:59 " + std::to_string(camera) + zone);
      EXPECT_EQ(HitTimes(still.output).size(), 0u) << camera << still.output;
      // No hits could also mean that the search failed; the end line shows that it ran through.
      EXPECT_NE(still.output.find("end camera"), std::string::npos) << still.output;
    }
  }
  {
    SCOPED_TRACE("a second search stops the first");
    TestClient client(frame_->MainPort());
    ASSERT_TRUE(client.Send(TestClient::Login("admin", "Secret1")));
    // The login's 64-byte answer has to be taken off the connection first, or the reads below
    // would start in the middle of it.
    ASSERT_TRUE(client.Read(64));
    std::string ms(45, '\0');
    // The year goes high byte first: 2026 is 0x07EA, so 0x07 and then 0xEA. Bytes not set here
    // stay zero.
    ms[0] = char(2026 >> 8), ms[1] = char(2026 & 0xFF), ms[2] = 3, ms[3] = 28, ms[4] = 12;
    ms[11] = 12, ms[12] = 59, ms[14] = 1, ms[15] = 100;
    ASSERT_TRUE(client.Send("MS" + ms));
    // Gives the first search time to get under way before the second request arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(client.Send("MS" + ms));
    int ends = 0;
    while (auto m = client.Read(12, 15000)) {
      ASSERT_EQ(m->substr(0, 2), "MS");
      // Nine zero bytes after the tag mark the end of a search; other messages are passed over. If
      // no end comes, Read runs into its time limit and the count stays 0.
      if (m->substr(2, 9) == std::string(9, '\0')) {
        ++ends;
        break;
      }
    }
    EXPECT_EQ(ends, 1);
    // Two requests may bring one end message in all, so the connection has to stay silent for
    // another 500 ms.
    EXPECT_FALSE(client.Read(1, 500)) << "the first search ended without a message of its own";
  }
}

}  // namespace
