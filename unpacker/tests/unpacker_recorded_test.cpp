// A package the clip export made from the shared recording, copied to a
// fresh folder and started there with a system folder of its own, offscreen:
// the real player plays it, the extractor answers to its title, and closing
// the player leaves nothing behind.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "common/config/config_file.h"
#include "platform/win/process.h"
#include "platform/win/tests/temp_root.h"
#include "replay/engine/tests/replay_recording.h"
#include "replay/export/export_run.h"
#include "tools/dvrrecord/child_process.h"
#include "unpacker/tests/unpacker_test_support.h"

namespace unpacker {
namespace {

namespace fs = std::filesystem;

using testing::ReadAll;
using testing::WaitFor;

// The files below the folder, relative to it.
std::vector<fs::path> Files(const fs::path& folder) {
  std::vector<fs::path> found;
  for (const fs::path& p : testing::Listing(folder)) found.push_back(fs::relative(p, folder));
  return found;
}

class RecordedPackage : public replay::testing::RecordedTest {};

TEST_F(RecordedPackage, PlaysInTheRealPlayerAndLeavesNothingBehind) {
  const fs::path bin = std::getenv("DVR_TEST_BIN");
  const fs::path out = fs::temp_directory_path() / ("unpacker-recorded-" + std::to_string(::getpid()));
  fs::create_directories(out / "export");
  replay::exporting::CExportRun run(nullptr);
  replay::exporting::ExportRequest request;
  request.folder = out / "export";
  request.cameras[0] = true;
  request.start = {2026, 3, 0, 28, 23, 58, 30, 0};
  request.end = {2026, 3, 0, 29, 0, 0, 30, 0};
  request.format = replay::exporting::ExportFormat::kPackage;
  request.package = {bin / "Unpacker", bin / "MovieShow"};
  request.settings = dvr::config::ConfigFilePath();  // the recorder's names
  ASSERT_TRUE(run.Start(request));
  run.Wait();
  ASSERT_EQ(run.madeFiles().size(), 1u);

  // Received elsewhere, started with a system folder of its own.
  fs::create_directories(out / "received");
  const fs::path package = out / "received" / "Clip.EXE";
  fs::copy_file(run.madeFiles()[0], package);
  TempRoot root("unpacker-recorded");
  const fs::path runtime = out / "runtime";
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  const std::vector<std::string> environment = {"DVR_ROOT=" + root.path().string(),
                                                "XDG_RUNTIME_DIR=" + runtime.string(),
                                                "QT_QPA_PLATFORM=offscreen"};
  recording_run::ChildProcess unpacker(package, out / "unpacker.log", {}, environment);
  ASSERT_TRUE(unpacker.started());

  pid_t player = 0;
  fs::path work;
  ASSERT_TRUE(WaitFor([&] {
    for (const pid_t pid : win::FindProcesses("MovieShow")) {
      const fs::path exe = win::ProcessExecutable(pid);
      if (exe.parent_path().parent_path() == runtime) {
        player = pid;
        work = exe.parent_path();
      }
    }
    return player != 0;
  })) << unpacker.Errors();
  const std::vector<fs::path> unpacked = Files(work);
  ASSERT_EQ(unpacked.size(), 3u);
  EXPECT_EQ(unpacked[0].string().substr(0, 6), "Cam01[");
  EXPECT_EQ(unpacked[0].extension(), ".mp4");
  EXPECT_EQ(unpacked[1], "MovieShow.exe");
  EXPECT_EQ(unpacked[2], "mp4info.txt");
  const std::string names = ReadAll(work / "mp4info.txt");
  EXPECT_NE(names.find("CAMERA_NAME01=CAM 1"), std::string::npos) << names;
  EXPECT_NE(names.find("SITENAME=DVR"), std::string::npos) << names;

  const auto list = recording_run::RunProgram(bin / "winmsg", {"list"}, environment);
  EXPECT_NE(list.output.find("Unpacker"), std::string::npos) << list.output;
  // The player is still playing a second later: it opened the video.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  ASSERT_TRUE(win::IsProcessAlive(player)) << unpacker.Errors();

  ::kill(player, SIGTERM);
  EXPECT_EQ(unpacker.Wait(30000), 0) << unpacker.Errors();
  EXPECT_FALSE(fs::exists(work));
  EXPECT_TRUE(Files(runtime).empty());
  for (const fs::path& file : Files(root.path()))
    EXPECT_EQ(file.begin()->string(), "run") << file;
  if (!HasFailure()) fs::remove_all(out);
}

}  // namespace
}  // namespace unpacker
