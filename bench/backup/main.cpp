// bench_backup: bytes per second of CBackupVolumeManager::CopyVolumes over a
// plain `cp` of the same volume files to the same disk, in one run (goal 0.9
// or better). Usage: bench_backup [volumes] [MiB each] [turns]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archiver/backup_volume_manager.h"
#include "bench/support/timing.h"
#include "platform/recstore/disk_files.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  const int volumes = argc > 1 ? std::atoi(argv[1]) : 8;
  const int mib = argc > 2 ? std::atoi(argv[2]) : 64;
  const int turns = argc > 3 ? std::atoi(argv[3]) : 3;
  // Beside the build, so that source and copies share a disk.
  const fs::path base = fs::current_path() / ("bench-backup-" + std::to_string(::getpid()));
  const fs::path source = base / "M4DATA";
  fs::create_directories(source);
  std::vector<std::string> paths;
  std::vector<char> block(1 << 20);
  for (int v = 1; v <= volumes; ++v) {
    const fs::path file = source / recstore::VolumeFileName(uint32_t(v));
    std::ofstream out(file, std::ios::binary);
    for (int m = 0; m < mib; ++m) {
      for (size_t i = 0; i < block.size(); i += 4096) block[i] = char(v * 31 + m + int(i >> 12));
      out.write(block.data(), std::streamsize(block.size()));
    }
    paths.push_back(file.string());
  }
  const double bytes = double(volumes) * mib * (1 << 20);
  archiver::CBackupVolumeManager manager;
  manager.SetMinFreeSpace(0);
  std::vector<double> ratios;
  for (int turn = 0; turn < turns; ++turn) {
    const fs::path ours = base / ("ours" + std::to_string(turn));
    const fs::path plain = base / ("cp" + std::to_string(turn));
    auto start = bench::Clock::now();
    const int result = manager.CopyVolumes(paths, ours.string(), 0, nullptr);
    const double oursSeconds = bench::Seconds(bench::Clock::now() - start);
    fs::create_directories(plain);
    const std::string command = "cp " + (source / "M4DATA*.DAT").string() + " " + plain.string();
    start = bench::Clock::now();
    const int cp = std::system(command.c_str());
    const double cpSeconds = bench::Seconds(bench::Clock::now() - start);
    if (result != archiver::kVolumesCopied || cp != 0) {
      std::fprintf(stderr, "bench_backup: a copy failed (%d, %d)\n", result, cp);
      fs::remove_all(base);
      return 1;
    }
    std::printf("turn %d: CopyVolumes %.0f MB/s, cp %.0f MB/s\n", turn, bytes / oursSeconds / 1e6,
                bytes / cpSeconds / 1e6);
    ratios.push_back(cpSeconds / oursSeconds);
    fs::remove_all(ours);
    fs::remove_all(plain);
  }
  fs::remove_all(base);
  bench::PrintSpread("CopyVolumes / cp bytes per second:", bench::SpreadOf(ratios));
  std::printf(" (goal 0.9 or better)\n");
  return 0;
}
