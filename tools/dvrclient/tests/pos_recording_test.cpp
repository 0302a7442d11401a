// The text search and the jumps on a recording the recorder made of its
// simulated cameras: lines in the text database pointing at recorded
// frames of cameras 0 and 1 (as the capture program writes them), found by
// dvrclient through the network server, each hit's pictures and a jump's
// frames decoded.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>

#include <unistd.h>

// Before Qt's headers, whose keyword macros would take field names.
#include "tools/dvrrecord/recording_run.h"
#include "common/config/user_store.h"
#include "platform/db/database.h"
#include "platform/recordkit/record_kit.h"
#include "platform/recordkit/text_table.h"
#include "platform/recstore/disk_files.h"
#include "platform/recstore/mp4db.h"
#include "platform/win/paths.h"
#include "platform/win/profile.h"
#include "platform/win/registry.h"
#include "remotegate/tests/server_fixture.h"
#include "tools/dvrclient/tests/tool_shell.h"

namespace {

namespace fs = std::filesystem;

using dvrclient::testing::DecodedFrames;
using dvrclient::testing::Shell;
using dvrclient::testing::ToolRun;


// A recorded P frame of a camera: its time, its stored place and the text
// stored with it.
struct RecordedFrame {
  recstore::SYSTEMTIME time{};
  std::string savePath;
  uint32_t position = 0;
  std::string text;
};

// Every tenth P frame of the camera from 12:00:05 on (of those with a text
// when `withText`), up to `count`.
std::vector<RecordedFrame> PFrames(int camera, size_t count, bool withText) {
  recstore::CMP4DB db;
  std::vector<RecordedFrame> out;
  if (!db.OpenSearchDataBase()) return out;
  recstore::SYSTEMTIME at{};
  at.wYear = 2026, at.wMonth = 3, at.wDay = 28, at.wHour = 12, at.wMinute = 0, at.wSecond = 5;
  recstore::tagSAVEPARAM h{};
  recstore::tagTEXT_HEADER th{};
  if (!db.MoveFirstPosition(0, camera, recstore::kAtOrAfterSecond, &at, &h, &th)) return out;
  std::vector<char> buffer(1 << 20);
  int seen = 0;
  do {
    const bool hasText = th.marker == recstore::kRecordMarker && th.textLength > 0;
    if (h.audio || h.keyFrame != 0 || (withText && !hasText) || ++seen % 10 != 0) continue;
    recstore::tagDB_DATA_POS place{};
    char folder[recstore::kMaxPath];
    char text[600] = {};
    if (!db.GetCurrentData(buffer.data(), uint32_t(buffer.size()), text, sizeof text, &place) ||
        !db.GetDirectory(int(place.disk), folder))
      break;
    // The overlay keeps its last lines: the newest is this frame's line.
    std::string lines = hasText ? text : "";
    while (!lines.empty() && lines.back() == '\n') lines.pop_back();
    out.push_back({h.time, recstore::VolumePath(win::ToNativePath(folder), place.volume).string(),
                   place.position, lines.substr(lines.rfind('\n') + 1)});
  } while (out.size() < count && db.MoveNextPosition(&h, &th) == recstore::kMoved);
  return out;
}

TEST(PosRecordingTest, HitsOfTheRecordersFramesComeWithPicturesThatDecode) {
  TempRoot root("dvr-pos-recording");
  using namespace recording_run;
  RunSettings s;
  s.programs = std::getenv("DVR_TEST_BIN");
  s.cameras = 2;
  s.from = ParseLocalTime("2026-03-28 12:00:00").value();
  s.to = ParseLocalTime("2026-03-28 12:00:12").value();
  s.stepsFromCapture = true;
  // The capture program's texts for camera 0 over the text link, while
  // the recorder runs: each one stored with camera 0's frames.
  const int port = 20000 + static_cast<int>((::getpid() + 4099) % 20000);
  s.settings = {{"System", "ExternalPort", std::to_string(port)}};
  std::atomic<bool> recording{true};
  std::thread sender([&] {
    for (int n = 0; recording; ++n) {
      Shell((s.programs / "ptlsend").string() + " --port " + std::to_string(port) +
            " --device 5 --camera 0 --text 'SALE " + std::to_string(n) + " TOTAL'");
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
  });
  RecordingRun run(s);
  const RunResult result = run.Run();
  recording = false;
  sender.join();
  ASSERT_TRUE(result.ok()) << result.failure << "\n" << result.errors;

  // The capture program's side: lines of both cameras, one device type.
  db::Error error;
  auto text = db::OpenDatabase(recordkit::kDefaultConnection, error);
  ASSERT_TRUE(text) << error.description;
  ASSERT_TRUE(recordkit::CreateTextTable(*text, error)) << error.description;
  std::vector<RecordedFrame> frames[2] = {PFrames(0, 3, true), PFrames(1, 3, false)};
  ASSERT_EQ(frames[0].size(), 3u);
  ASSERT_EQ(frames[1].size(), 3u);
  for (int camera = 0; camera < 2; ++camera)
    for (size_t i = 0; i < frames[camera].size(); ++i) {
      const RecordedFrame& f = frames[camera][i];
      const recordkit::LineTime t{f.time.wYear, f.time.wMonth, f.time.wDayOfWeek, f.time.wDay,
                                  f.time.wHour, f.time.wMinute, f.time.wSecond, f.time.wMilliseconds};
      const std::string line = camera == 0 ? "CAM0 " + f.text : "CAM1 SALE " + std::to_string(i) + " TOTAL";
      ASSERT_TRUE(recordkit::InsertTextRow(*text, {t, f.savePath, f.position, camera, line}, error))
          << error.description;
    }
  const fs::path dv = root.path() / "DV";
  fs::create_directories(dv);
  std::ofstream(dv / "devtype5.ini") << "[ITEM_SEARCH]\nLEN=1\nDATA1=Total,2\n";
  for (int camera : {1, 2}) {
    auto key = *win::RegKey::Create(win::Hive::LocalMachine, "SOFTWARE\\COLLECTOR\\CAM\\" + std::to_string(camera));
    key.SetDword("ConnectType", 1);
    key.SetDword("ConnectIndex", 0);
  }
  win::RegKey::Create(win::Hive::LocalMachine, "SOFTWARE\\COLLECTOR\\COM\\1")->SetDword("DeviceType", 5);

  // The network server on the same system folder.
  ASSERT_TRUE(win::WritePrivateProfileInt("System", "RemoteNetUse", 1, win::WindowsDirectory() / "halvane.dat"));
  using dvr::config::ScramblePassword;
  ASSERT_TRUE(dvr::config::UserStore(win::Hive::CurrentUser)
                  .WriteTable({"admin," + ScramblePassword("Secret1") + ",11111110FFFFFFFF,0,0"}, 0));
  rgate::testing::EnsureApplication();
  rgate::FrameOptions options;
  options.bindAddress = "127.0.0.1";
  options.mainPort = 0;
  options.deviceFolder = dv;
  auto frame = std::make_unique<rgate::CRGateMainFrame>(options);
  ASSERT_TRUE(frame->Create());
  auto client = [&](const std::string& args) {
    return Shell("echo Secret1 | " DVRCLIENT_TOOL " --timeout 15000 --port " +
                 std::to_string(frame->MainPort()) + " --user admin " + args);
  };

  const fs::path pictures = root.path() / "hits.m4v";
  const ToolRun search = client("textsearch 2026-03-28 12:00:00 12:00:59 0 sale/ 1 " + pictures.string());
  ASSERT_EQ(search.exitCode, 0) << search.output;
  const std::regex hit("hit (\\d) .* camera 00 position \\d{10} text CAM0 (SALE \\d+ TOTAL)\n");
  int hits = 0;
  for (std::sregex_iterator it(search.output.begin(), search.output.end(), hit), end; it != end; ++it) {
    EXPECT_EQ((*it)[1], std::to_string(hits + 1));
    EXPECT_EQ((*it)[2], frames[0][size_t(hits)].text);
    ++hits;
  }
  EXPECT_EQ(hits, 3) << search.output;
  EXPECT_EQ(search.output.find("CAM1"), std::string::npos) << "camera 1's lines stay its own";
  EXPECT_NE(search.output.find("end camera 00 hits 3\n"), std::string::npos) << search.output;
  EXPECT_NE(search.output.find(" key 2 bytes "), std::string::npos) << search.output;
  const std::regex withText(" camera 00 key 0 bytes \\d+ text [1-9]\\d*\n");
  EXPECT_EQ(std::distance(std::sregex_iterator(search.output.begin(), search.output.end(), withText),
                          std::sregex_iterator()),
            3)
      << "each hit's frame comes with the text stored with it";
  EXPECT_EQ(DecodedFrames(pictures), 6) << "each hit's key frame and its frame";

  // A jump to the time of camera 1's first line: its key frame, then the frame.
  const recstore::SYSTEMTIME& t = frames[1][0].time;
  char at[40];
  std::snprintf(at, sizeof at, "%02d:%02d:%02d.%03d", t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
  const fs::path jumped = root.path() / "jump.m4v";
  const ToolRun jump = client(std::string("jump 2026-03-28 ") + at + " 1 " + jumped.string());
  ASSERT_EQ(jump.exitCode, 0) << jump.output;
  EXPECT_NE(jump.output.find(std::string(" ") + at + " camera 01 key 0 "), std::string::npos) << jump.output;
  EXPECT_EQ(DecodedFrames(jumped), 2) << jump.output;
  frame.reset();
}

}  // namespace
