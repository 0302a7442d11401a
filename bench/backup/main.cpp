// bench_backup: what a volume-file backup costs against a plain `cp` of the
// same files to the same disk, in one run (goal 0.9 or better, bytes per
// second against cp's). A database of several volumes is recorded first on
// a private system folder beside the build; each turn then runs
//  - the whole backup program, `dvrbackup volumes` (start-up, the database's
//    listing and the filtered day indexes included), against `cp` of the
//    same volume and day-index files: the figure a user pays, and the goal;
//  - CBackupVolumeManager::CopyVolumes in this process over the same cp,
//    as information.
// Usage: bench_backup [volumes] [MiB each] [turns]
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "archiver/backup_volume_manager.h"
#include "bench/support/arguments.h"
#include "bench/support/measured_process.h"
#include "bench/support/timing.h"
#include "platform/recstore/mp4db.h"
#include "platform/win/paths.h"

namespace fs = std::filesystem;

namespace {

constexpr int kCameras = 4;
constexpr int kFramesPerSecond = 30;

// Records about `volumes` full volumes of `mib` MiB: four cameras at 30
// frames a second, a key frame of 24 KB every 30 frames, 6 KB between.
bool RecordDatabase(int volumes, int mib) {
  recstore::CMP4DB db;
  recstore::StoreOptions options;
  options.drives = "D";
  options.volumeBytes = uint32_t(mib) << 20;
  options.slotsPerDisk = uint32_t(volumes) + 4;
  db.SetStoreOptions(options);
  if (db.CheckDataBase() != 0 || db.OpenSaveDataBase() != 1) return false;
  std::vector<uint8_t> data(24000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 131 + 7);
  const uint64_t wanted = uint64_t(volumes) * (uint64_t(mib) << 20);
  uint64_t written = 0;
  for (int k = 0; written < wanted; ++k) {
    const int ms = k * 1000 / kFramesPerSecond;
    for (int camera = 0; camera < kCameras; ++camera) {
      recstore::tagSAVEPARAM h{};
      h.marker = recstore::kRecordMarker;
      h.time = {2024,
                6,
                0,
                1,
                uint16_t(8 + ms / 3600000),
                uint16_t(ms / 60000 % 60),
                uint16_t(ms / 1000 % 60),
                uint16_t(ms % 1000)};
      h.camera = uint8_t(camera);
      h.codec = 5;
      h.mode = 1;
      h.keyFrame = k % kFramesPerSecond == 0 ? 1 : 0;
      h.dataLength = h.keyFrame ? 24000 : 6000;
      if (db.SaveImageToDB(&h, data.data(), nullptr, nullptr) != 1) return false;
      written += h.dataLength;
    }
  }
  db.CloseSaveDataBase();
  return true;
}

double FileBytes(const std::vector<std::string>& files) {
  double bytes = 0;
  std::error_code ec;
  for (const std::string& file : files) bytes += double(fs::file_size(file, ec));
  return bytes;
}

fs::path DvrBackupProgram() {
  std::error_code ec;
  return fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "bin" / "dvrbackup";
}

}  // namespace

int main(int argc, char** argv) {
  const char* const name = "bench_backup";
  const int volumes = argc > 1 ? bench::CountArgument(name, "volumes", argv[1], 1, 1000) : 8;
  const int mib = argc > 2 ? bench::CountArgument(name, "MiB a volume", argv[2], 4, 4096) : 64;
  const int turns = argc > 3 ? bench::CountArgument(name, "turns", argv[3], 1, 100) : 3;
  // Beside the build, so that the recordings and the copies share a disk.
  const fs::path base = fs::current_path() / ("bench-backup-" + std::to_string(::getpid()));
  fs::create_directories(base / "root");
  ::setenv("DVR_ROOT", (base / "root").c_str(), 1);  // the database, for us and dvrbackup
  const fs::path program = DvrBackupProgram();
  auto fail = [&](const char* what) {
    std::fprintf(stderr, "bench_backup: %s\n", what);
    fs::remove_all(base);
    return 1;
  };
  if (!fs::exists(program)) return fail("no dvrbackup beside the benchmarks (build it first)");
  if (!RecordDatabase(volumes, mib)) return fail("cannot record the database");

  archiver::CBackupVolumeManager manager;
  manager.SetMinFreeSpace(0);
  std::vector<std::string> listed, days;
  manager.CollectVolumes(recstore::SYSTEMTIME{}, {2099, 12, 0, 31, 23, 59, 0, 0}, base.string(),
                         listed, days);
  if (listed.empty()) return fail("the recorded database lists no volume");
  std::vector<std::string> files;
  for (const std::string& f : listed) files.push_back(win::ToNativePath(f).string());
  for (const std::string& f : days) files.push_back(win::ToNativePath(f).string());
  const double bytes = FileBytes(files);
  std::printf("%zu volume files and %zu day indexes, %.0f MB\n", listed.size(), days.size(),
              bytes / 1e6);

  std::vector<double> whole, inProcess;
  for (int turn = 0; turn < turns; ++turn) {
    const fs::path ours = base / ("dvrbackup" + std::to_string(turn));
    const fs::path engine = base / ("engine" + std::to_string(turn));
    const fs::path plain = base / ("cp" + std::to_string(turn));
    fs::create_directories(plain);
    const bench::ProcessCost backup = bench::RunMeasured(
        {program.string(), "volumes", ours.string(), "first", "2099-12-31 23:59"});
    std::vector<std::string> cp{"cp"};
    cp.insert(cp.end(), files.begin(), files.end());
    cp.push_back(plain.string());
    const bench::ProcessCost copy = bench::RunMeasured(cp);
    const auto start = bench::Clock::now();
    const int result = manager.CopyVolumes(listed, engine.string(), 0, nullptr);
    const double engineSeconds = bench::Seconds(bench::Clock::now() - start);
    if (backup.status != 0 || copy.status != 0 || result != archiver::kVolumesCopied) {
      std::fprintf(stderr, "%s%s", backup.output.c_str(), copy.output.c_str());
      return fail("a copy failed");
    }
    std::printf("turn %d: dvrbackup %.0f MB/s (%.2f s CPU), cp %.0f MB/s (%.2f s CPU), "
                "CopyVolumes in process %.0f MB/s\n",
                turn, bytes / backup.wallSeconds / 1e6, backup.cpuSeconds,
                bytes / copy.wallSeconds / 1e6, copy.cpuSeconds, bytes / engineSeconds / 1e6);
    whole.push_back(copy.wallSeconds / backup.wallSeconds);
    inProcess.push_back(copy.wallSeconds / engineSeconds);
    for (const fs::path& folder : {ours, engine, plain}) fs::remove_all(folder);
  }
  fs::remove_all(base);
  bench::PrintSpread("whole dvrbackup process / cp, bytes per second:", bench::SpreadOf(whole));
  std::printf(" (goal 0.9 or better)\n");
  bench::PrintSpread("CopyVolumes in process / cp (information):", bench::SpreadOf(inProcess));
  std::printf("\n");
  return 0;
}
