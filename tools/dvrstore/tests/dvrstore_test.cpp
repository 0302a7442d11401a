// dvrstore as a user runs it: the exit code, the lines it prints, --repair.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <string>

#include "platform/recstore/disk_set.h"
#include "platform/recstore/file_io.h"
#include "platform/recstore/mp4db.h"
#include "platform/recstore/volume_format.h"
#include "platform/win/paths.h"

namespace {

namespace fs = std::filesystem;
using namespace recstore;

// The exit code and the combined output of one run; status is -1 when the tool did not exit
// normally.
struct ToolRun {
  int status;
  std::string out;
};

// Gives each test a small recorded database under its own temporary system folder. The test
// process and the tool it starts both find it through DVR_ROOT.
class DvrstoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so afterwards the string holds the real folder name.
    std::string pattern = (fs::temp_directory_path() / "dvrstore.XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    ::setenv("DVR_ROOT", root_.c_str(), 1);
    // The database below is written in this same process, so paths cached for an earlier root must
    // go first.
    win::ResetPathCache();
    StoreOptions o;
    o.drives = "D";
    // Small sizes make several volumes quickly: 600 frames of 900 bytes are 540,000 bytes, while a
    // volume is set to 65,536.
    o.slotsPerDisk = 8;
    o.volumeBytes = 64u << 10;
    CMP4DB db;
    db.SetStoreOptions(o);
    ASSERT_EQ(db.OpenSaveDataBase(), 1);
    std::string data(900, 'x');
    for (int n = 0; n < 600; ++n) {
      tagSAVEPARAM h{};
      h.marker = kRecordMarker;
      // One record a second from 09:00:00: n = 125 gives minute 2, second 5, and the last, n =
      // 599, gives 09:09:59.
      h.time = {2024, 5, 0, 7, 9, uint16_t(n / 60), uint16_t(n % 60), 0};
      h.camera = uint8_t(n % 3);
      // With three cameras taking turns, every camera gets a key frame each 30 records: camera 0
      // at n = 0, camera 1 at n = 10, camera 2 at n = 20.
      h.keyFrame = n % 10 == 0;
      h.dataLength = uint32_t(data.size());
      ASSERT_EQ(db.SaveImageToDB(&h, data.data(), nullptr, nullptr), 1);
    }
    // Closed before the tool runs, because --repair is refused while a writer is active.
    db.CloseSaveDataBase();
  }
  void TearDown() override {
    fs::remove_all(root_);
    ::unsetenv("DVR_ROOT");
    win::ResetPathCache();
  }
  // Runs the tool through the shell with stderr joined to stdout, so the text checks see error
  // messages too. The arguments are not quoted.
  ToolRun Dvrstore(const std::string& args) {
    std::string command = DVRSTORE_BIN " " + args + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
  }
  fs::path root_;
};

TEST_F(DvrstoreTest, FindsRepairsAndSaysSo) {
  ToolRun clean = Dvrstore("check --root " + root_.string());
  EXPECT_EQ(clean.status, 0) << clean.out;
  EXPECT_NE(clean.out.find("no problem found"), std::string::npos) << clean.out;
  EXPECT_EQ(Dvrstore("check " + (root_ / "drives" / "d").string()).status, 0) << "a drive folder";

  // A byte of a finished volume's frame changes: named, not repairable.
  const fs::path first = VolumePath(DriveDataFolder('D'), 1);
  // Steps from record to record by each head's length until the first frame record, since records
  // of other kinds may come before it.
  uint64_t at = kFirstRecordOffset;
  RecordHead head{};
  while (File::OpenRead(first).ReadAt(at, &head, sizeof head) &&
         head.kind != uint8_t(RecordKind::Frame))
    at += head.length;
  at += kFrameFixedBytes + 100;  // a byte of the first frame's picture
  uint8_t byte = 0;
  ASSERT_TRUE(File::OpenRead(first).ReadAt(at, &byte, 1));
  // Flips the lowest bit, which changes the content but not the length. The same operation further
  // down puts the old value back.
  byte ^= 1;
  ASSERT_TRUE(File::OpenWrite(first).WriteAt(at, &byte, 1));
  ToolRun damaged = Dvrstore("check --root " + root_.string());
  EXPECT_EQ(damaged.status, 1);
  EXPECT_NE(damaged.out.find("M4DATA00001.DAT: record at"), std::string::npos) << damaged.out;
  EXPECT_NE(damaged.out.find("checksum"), std::string::npos) << damaged.out;
  // Undone because this damage can't be repaired; if it stayed, the --repair run below could not
  // exit 0.
  byte ^= 1;
  ASSERT_TRUE(File::OpenWrite(first).WriteAt(at, &byte, 1));

  // A torn tail behind the volume being written, as a crash leaves it: the
  // repair cuts it, as the recorder's recovery would.
  File list = File::OpenRead(DriveDataFolder('D') / kDiskInfoName);
  tagDISKINFO info{};
  ASSERT_TRUE(list.ReadAt(0, &info, sizeof info));
  const fs::path newest = VolumePath(DriveDataFolder('D'), info.newest);
  File tail = File::OpenWrite(newest);
  // Writing at the current size appends the 11 characters behind the last whole record, without a
  // terminating zero.
  ASSERT_TRUE(tail.WriteAt(uint64_t(tail.Size()), "torn record", 11));
  EXPECT_EQ(Dvrstore("check --root " + root_.string()).status, 1);
  // Exit 0 here means that the check following the repair found nothing left; the plain check
  // after it confirms this from a new process.
  ToolRun repaired = Dvrstore("check --repair --root " + root_.string());
  EXPECT_EQ(repaired.status, 0) << repaired.out;
  EXPECT_NE(repaired.out.find("repaired: "), std::string::npos) << repaired.out;
  EXPECT_EQ(Dvrstore("check --root " + root_.string()).status, 0);

  EXPECT_EQ(Dvrstore("--help").status, 0);
  EXPECT_EQ(Dvrstore("check --bogus").status, 2);
}

}  // namespace
