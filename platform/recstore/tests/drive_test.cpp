// Recording drives that are small, turn read-only, or are swapped for a fresh
// disk. The drives are tmpfs mounts (root only: the tests skip elsewhere).

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/recstore/disk_set.h"
#include "platform/recstore/file_io.h"
#include "platform/recstore/tests/test_support.h"

namespace recstore::testing {
namespace {

namespace fs = std::filesystem;

// A tmpfs of the given size on a folder, unmounted (lazily) when it goes.
class TmpfsDrive {
 public:
  // A failed mount does not throw: the folder stays an ordinary directory, so a test has to ask
  // mounted() before it relies on the size limit.
  TmpfsDrive(const fs::path& folder, const std::string& size) : folder_(folder) {
    fs::create_directories(folder);
    mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
  }
  ~TmpfsDrive() { Unmount(); }
  bool mounted() const { return mounted_; }
  void Unmount() {
    // MNT_DETACH takes the mount away even while a writer holds files open on it, where a plain
    // unmount would fail as busy.
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    // Clearing the flag keeps the destructor from unmounting again. When a drive is swapped, the
    // new mount is already on the same folder as the old object is destroyed, and a second unmount
    // would take that one away.
    mounted_ = false;
  }

 private:
  fs::path folder_;
  bool mounted_ = false;
};

class DriveTest : public StoreTest {
 protected:
  fs::path DriveFolder() const { return root_ / "drives" / "d"; }
};

// The headers come in directory order, not in recording order. Files without a volume number or a
// readable header are left out, and a folder that cannot be listed gives an empty result.
std::vector<tagM4DATAHEADER> VolumeHeaders() {
  std::vector<tagM4DATAHEADER> out;
  std::error_code ec;
  for (const auto& item : fs::directory_iterator(DriveDataFolder('D'), ec))
    if (auto number = VolumeNumberFromPath(item.path().filename().string()))
      if (auto h = ReadVolumeHeader(item.path())) out.push_back(*h);
  return out;
}

TEST_F(DriveTest, ASmallDriveKeepsTwoVolumesWithFramesThroughWraps) {
  TmpfsDrive drive(DriveFolder(), "300m");
  if (!drive.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
  Stream s;  // 16 cameras at 30 frames a second for 100 s: about 800 MB
  s.cameras = 16;
  s.stepMs = 33;
  s.gop = 30;
  s.keyBytes = 60'000;
  s.deltaBytes = 15'000;
  // 48,000 frames. A group of 30 takes 60,000 + 29 x 15,000 = 495,000 bytes, or 16,500 a frame, so
  // the 792 MB in all are over twice what the drive holds and the ring has to wrap.
  const uint64_t frames = 16ull * 30 * 100;
  StoreOptions o;  // the recorder's own: 64 MiB volumes, 256 MiB reserve
  o.drives = "D";
  {
    CMP4DB db;
    db.SetStoreOptions(o);
    ASSERT_EQ(db.CheckDataBase(), 0);
    ASSERT_EQ(db.OpenSaveDataBase(), 1);
    int count = 0, current = 0;
    ASSERT_EQ(db.GetCurrVolumeNo(&count, &current), 1);
    EXPECT_GE(count, 2) << "a ring of one volume cuts the volume it fills";
    for (uint64_t n = 0; n < frames; ++n) ASSERT_EQ(s.Save(db, n), 1) << n;
    db.CloseSaveDataBase();
    ASSERT_EQ(db.OpenSaveDataBase(), 1);
    ASSERT_EQ(db.GetCurrVolumeNo(&count, &current), 1);
    std::vector<tagM4DATAHEADER> headers = VolumeHeaders();
    uint32_t newest = 0;
    int holding = 0;
    for (const auto& h : headers) {
      // The sequence goes on rising when a volume is reused, so its highest value tells how many
      // volumes were started in all.
      newest = std::max(newest, h.sequence);
      holding += h.frames > 0;
    }
    EXPECT_GE(newest, uint32_t(3 * count)) << "several wraps";
    EXPECT_GE(holding, 2) << "at least two volumes with frames";
    db.CloseSaveDataBase();
  }
  EXPECT_EQ(StoreProblems(), "");
  const std::vector<uint64_t> seen = ReadEveryFrame(s);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), frames - 1);
  for (size_t i = 1; i < seen.size(); ++i) ASSERT_EQ(seen[i], seen[i - 1] + 1);
  // A fifth is 9,600 frames or about 158 MB, more than two volumes of 64 MiB.
  EXPECT_GT(seen.size(), frames / 5) << "more than one volume's frames remain";
}

// Without the powers that let root write anywhere, so that a folder's mode
// bars this process as it bars any user.
bool DropFileCapabilities() {
  // Version 3 of the interface takes two data blocks of 32 capabilities each; the three cleared
  // here are in the first. Only the calling thread changes, and threads it starts later inherit
  // the reduced set.
  __user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  if (::syscall(SYS_capget, &head, data) != 0) return false;
  data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
  return ::syscall(SYS_capset, &head, data) == 0;
}

TEST_F(DriveTest, AReadOnlySpellKeepsTheVolumeFilledBefore) {
  Stream s;
  s.cameras = 4;
  const StoreOptions o = SmallStore("D", 8, 256u << 10);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  // The writer runs in a child so that the test process keeps its own powers. The child reports
  // through its exit code and sends the number of each frame taken down the pipe.
  pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    // This comes before the database is opened, so that any thread the writer starts is barred as
    // well.
    if (!DropFileCapabilities()) ::_exit(3);
    CMP4DB db;
    db.SetStoreOptions(o);
    if (db.OpenSaveDataBase() != 1) ::_exit(4);
    const fs::path folder = DriveDataFolder('D');
    uint64_t n = 0;
    char drive = 0;
    int volume = 0, count = 0;
    auto save = [&] {
      const bool taken = s.Save(db, n) == 1;
      if (taken && ::write(fds[1], &n, sizeof n) != sizeof n) ::_exit(5);
      // Refused frames use up a number too, so the numbers sent have a gap where the spell was.
      ++n;
      return taken;
    };
    // Volume 1 nearly full, then the folder turns read-only: the next
    // volume cannot start.
    while (db.GetCurrVolumeDrive(&drive, &volume, &count) && volume == 0 && n < 100'000) {
      save();
      if (n % 50 == 0) {
        // The loop's volume 0 is the file numbered 1. At 200 of its 256 KiB it is nearly full, so
        // the volume change falls into the spell.
        struct stat st;
        if (::stat(VolumePath(folder, 1).c_str(), &st) == 0 && st.st_size > (200 << 10)) break;
      }
    }
    // The mode bars making new files in the folder but not writing to one already open, so frames
    // may still be taken until volume 1 is full.
    fs::permissions(folder, fs::perms(0555));
    int refused = 0;
    const auto spellEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(3500);
    while (std::chrono::steady_clock::now() < spellEnd) {
      refused += !save();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    fs::permissions(folder, fs::perms(0755));
    int taken = 0;
    const auto after = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (std::chrono::steady_clock::now() < after) {
      taken += save();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    db.CloseSaveDataBase();
    ::_exit(refused > 0 && taken > 0 ? 0 : 6);
  }
  ::close(fds[1]);
  // The parent has closed its own write end, or the reads would never see the end of the pipe.
  // Reading comes before waitpid because a child blocked on a full pipe would never exit.
  std::vector<uint64_t> taken;
  uint64_t n;
  while (::read(fds[0], &n, sizeof n) == sizeof n) taken.push_back(n);
  ::close(fds[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "capabilities cannot be dropped here";
  ASSERT_EQ(WEXITSTATUS(status), 0) << "the spell refused nothing, or recording did not resume";

  EXPECT_EQ(StoreProblems(), "");
  auto first = ReadVolumeHeader(VolumePath(DriveDataFolder('D'), 1));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->sequence, 1u) << "the volume filled before the spell was started again";
  // Every frame the writer took is there, in order.
  std::vector<uint64_t> seen = ReadEveryFrame(s);
  EXPECT_EQ(seen, taken);
}

TEST_F(DriveTest, AFreshDiskInPlaceOfTheDriveIsRecordedOnWithinSeconds) {
  auto drive = std::make_unique<TmpfsDrive>(DriveFolder(), "64m");
  if (!drive->mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
  Stream s;
  s.cameras = 4;
  StoreOptions o = SmallStore("D", 0, 1u << 20);
  // The recorder's own reserve of 256 MiB would be larger than this whole drive.
  o.reserveBytes = 8u << 20;
  std::vector<std::string> notices;
  // The lock lets the notifier run on a thread other than the test's.
  std::mutex noticeLock;
  CMP4DB db;
  db.SetStoreOptions(o);
  db.SetDriveNotifier([&](const std::string& text) {
    std::lock_guard guard(noticeLock);
    notices.push_back(text);
  });
  ASSERT_EQ(db.CheckDataBase(), 0);
  ASSERT_EQ(db.OpenSaveDataBase(), 1);
  uint64_t n = 0;
  for (; n < 2000; ++n) ASSERT_EQ(s.Save(db, n), 1);

  // The drive goes (the writer's open files with it) and a fresh disk is
  // mounted in its place.
  drive->Unmount();
  drive = std::make_unique<TmpfsDrive>(DriveFolder(), "64m");
  ASSERT_TRUE(drive->mounted());
  const auto swapped = std::chrono::steady_clock::now();
  double resumedAfter = -1;
  while (std::chrono::steady_clock::now() - swapped < std::chrono::seconds(12)) {
    char path[kMaxPath] = {};
    uint32_t position = 0;
    // A save that succeeds is not enough, as the writer may still hold files of the detached
    // drive. The file must also exist under the path on the fresh disk.
    if (s.Save(db, n++, path, &position) == 1 && fs::exists(win::ToNativePath(path))) {
      resumedAfter = std::chrono::duration<double>(std::chrono::steady_clock::now() - swapped).count();
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_GE(resumedAfter, 0) << "never recorded on the fresh disk";
  // The loop waits 12 seconds, longer than the 10 allowed, so a late recovery fails here with its
  // time and not as one that never came.
  EXPECT_LE(resumedAfter, 10.0);
  // The loop raised n with the save that succeeded, so that frame is the one before.
  const uint64_t resumedAt = n - 1;
  for (uint64_t end = n + 400; n < end; ++n) ASSERT_EQ(s.Save(db, n), 1);
  db.CloseSaveDataBase();
  {
    std::lock_guard guard(noticeLock);
    std::string all;
    for (const auto& line : notices) all += line + "\n";
    EXPECT_NE(all.find("Recording drive D:"), std::string::npos) << all;
    EXPECT_NE(all.find("folder is made again"), std::string::npos) << all;
    EXPECT_NE(all.find("takes writes again"), std::string::npos) << all;
  }
  EXPECT_EQ(StoreProblems(), "");
  std::vector<uint64_t> seen = ReadEveryFrame(s);
  ASSERT_FALSE(seen.empty());
  // What was recorded before the swap went with the old disk, so the first frame read back is the
  // one that ended the wait.
  EXPECT_EQ(seen.front(), resumedAt);
  EXPECT_EQ(seen.back(), n - 1);
}

}  // namespace
}  // namespace recstore::testing
