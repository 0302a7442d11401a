// A power cut while recording: the system folder on ext4 on a loop device,
// the writer killed and the disk image copied at once (what the disk held at
// that moment), then the copy mounted and checked. Needs root, losetup and
// mkfs.ext4; skips where they are missing.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>

#include "platform/recstore/day_index.h"
#include "platform/recstore/disk_files.h"
#include "platform/recstore/tests/test_support.h"
#include "platform/win/systime.h"

namespace recstore::testing {
namespace {

namespace fs = std::filesystem;

// At most this much recording may be lost at a power cut (see DESIGN.md).
constexpr uint32_t kPowerCutBoundMs = 2000;

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    ::pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// An ext4 image attached to a loop device and mounted on a folder.
class LoopDisk {
 public:
  LoopDisk(const fs::path& image, const fs::path& folder, bool format) : folder_(folder) {
    if (format && std::system(("mkfs.ext4 -q -F " + image.string() + " >/dev/null 2>&1").c_str()) != 0)
      return;
    fs::create_directories(folder);
    // Other programs take loop devices too: a device taken under our feet is
    // tried again.
    for (int attempt = 0; attempt < 5 && !mounted_; ++attempt) {
      if (attempt) ::usleep(200'000);
      if (device_.empty()) device_ = Output("losetup -f --show " + image.string() + " 2>/dev/null");
      if (device_.empty()) continue;
      mounted_ = ::mount(device_.c_str(), folder.c_str(), "ext4", 0, nullptr) == 0;
      error_ = mounted_ ? 0 : errno;
    }
  }
  ~LoopDisk() {
    if (mounted_) ::umount2(folder_.c_str(), 0);
    if (!device_.empty()) std::system(("losetup -d " + device_ + " 2>/dev/null").c_str());
  }
  bool mounted() const { return mounted_; }
  std::string Failure() const {
    return "loop device '" + device_ + "': " + (error_ ? std::strerror(error_) : "not attached");
  }

 private:
  fs::path folder_;
  std::string device_;
  bool mounted_ = false;
  int error_ = 0;
};

struct Taken {
  uint64_t n;
  uint32_t tick;
};

pid_t StartWriter(const Stream& s, uint64_t from, int pipeOut) {
  pid_t pid = ::fork();
  if (pid != 0) return pid;
  StoreOptions o;  // the recorder's own timing; a small drive
  o.drives = "D";
  o.volumeBytes = 4u << 20;
  CMP4DB db;
  db.SetStoreOptions(o);
  if (db.CheckDataBase() != 0 || db.OpenSaveDataBase() != 1) ::_exit(3);
  for (uint64_t n = from;; ++n) {
    if (s.Save(db, n) != 1) ::_exit(4);
    Taken t{n, win::GetTickCount()};
    if (::write(pipeOut, &t, sizeof t) != sizeof t) ::_exit(5);
    ::usleep(10'000);  // about 100 frames a second
  }
}

void UseRoot(const fs::path& root) {
  ::setenv("DVR_ROOT", root.c_str(), 1);
  win::ResetPathCache();
}

class PowerCutTest : public StoreTest {};

TEST_F(PowerCutTest, ACutLosesAtMostTheBoundAndLeavesTheDiskFilesWhole) {
  if (::geteuid() != 0) GTEST_SKIP() << "loop devices need root";
  const fs::path image = root_ / "disk.img", copy = root_ / "cut.img";
  std::ofstream(image).close();
  fs::resize_file(image, 64u << 20);
  LoopDisk disk(image, root_ / "system", true);
  if (!disk.mounted()) GTEST_SKIP() << "no loop device, losetup or mkfs.ext4 here";
  fs::create_directories(root_ / "system" / "drives" / "d");
  Stream s;
  s.cameras = 4;
  s.stepMs = 40;
  s.gop = 25;
  s.keyBytes = 20'000;
  s.deltaBytes = 3'000;
  std::mt19937 random(4242);
  uint64_t recovered = 0;
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    UseRoot(root_ / "system");
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t child = StartWriter(s, recovered, fds[1]);
    ::close(fds[1]);
    ::usleep(useconds_t(std::uniform_int_distribution<int>(2500, 4000)(random)) * 1000);
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    fs::copy_file(image, copy, fs::copy_options::overwrite_existing);  // the cut
    const uint32_t cutTick = win::GetTickCount();
    ::waitpid(child, nullptr, 0);
    std::vector<Taken> taken;
    Taken t;
    while (::read(fds[0], &t, sizeof t) == sizeof t) taken.push_back(t);
    ::close(fds[0]);
    ASSERT_FALSE(taken.empty());
    uint64_t mustHave = recovered;
    for (const Taken& k : taken)
      if (win::TickDiff(cutTick, k.tick) > kPowerCutBoundMs) mustHave = std::max(mustHave, k.n + 1);

    {
      LoopDisk cut(copy, root_ / "cut", false);
      ASSERT_TRUE(cut.mounted()) << cut.Failure();
      UseRoot(root_ / "cut");
      // Before any repair: the disk list, the disk header and the day index
      // are whole.
      CheckReport list;
      std::vector<fs::path> folders = ListedDiskFolders(list);
      EXPECT_TRUE(list.problems.empty()) << list.problems.front();
      ASSERT_EQ(folders.size(), 1u);
      tagDAYINDEXENTRY first{};
      const uint32_t day = DayKey(s.start);
      EXPECT_TRUE(ReadDayEntries(folders[0], day, DayIndexEntry(0, 10, 0), 1, &first));
      EXPECT_NE(first.used, 0u) << "the day index lost its first minute";
      {
        CMP4DB repair;
        StoreOptions o;
        o.drives = "D";
        repair.SetStoreOptions(o);
        ASSERT_EQ(repair.CheckDataBase(), 0);
      }
      EXPECT_EQ(StoreProblems(), "");
      std::vector<uint64_t> seen = ReadEveryFrame(s);
      for (size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i], i);
      EXPECT_GE(seen.size(), mustHave) << "more than " << kPowerCutBoundMs << " ms lost: "
                                       << taken.back().n + 1 - seen.size() << " of "
                                       << taken.back().n + 1 << " frames";
      std::printf("round %d: %zu frames taken by the writer, %zu on the cut disk, %llu lost\n",
                  round, size_t(taken.back().n + 1), seen.size(),
                  static_cast<unsigned long long>(taken.back().n + 1 - seen.size()));
    }
    // The next round goes on from what the killed writer left (no cut).
    UseRoot(root_ / "system");
    {
      CMP4DB repair;
      StoreOptions o;
      o.drives = "D";
      repair.SetStoreOptions(o);
      ASSERT_EQ(repair.CheckDataBase(), 0);
    }
    recovered = ReadEveryFrame(s).size();
  }
  UseRoot(root_);
}

}  // namespace
}  // namespace recstore::testing
