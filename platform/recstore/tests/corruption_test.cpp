// Forged damage to the database's files: the offline check names each one,
// and the store's own checks (recovery, reader) keep every wrong byte out.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "platform/recstore/day_index.h"
#include "platform/recstore/disk_set.h"
#include "platform/recstore/file_io.h"
#include "platform/recstore/tests/test_support.h"
#include "platform/recstore/volume_format.h"

namespace recstore::testing {
namespace {

// Runs a table of cases against real files: each one records a small database, alters bytes on
// disk through the static helpers, reads what the offline check prints, and then tests how repair,
// search or reading copes. The helpers work from the files and not from a live writer, so an
// alteration has to come after Record has closed the database. The paths depend on DVR_ROOT, which
// the test points at a new folder for each case. The last case makes its damage in a child process
// instead.
class CorruptionTest : public StoreTest {
 public:
  // Three minutes of two cameras from 10:00 over several volumes.
  Stream stream_;
  // Two cameras times 5 frames a second times 180 seconds gives 1800 frames, numbered 0 to 1799.
  const uint64_t frames_ = 2 * 5 * 180;

  static StoreOptions Options() { return SmallStore("D", 8, 256u << 10); }

  void Record(uint64_t count) {
    CMP4DB db;
    db.SetStoreOptions(Options());
    ASSERT_EQ(db.CheckDataBase(), 0);
    ASSERT_EQ(db.OpenSaveDataBase(), 1);
    for (uint64_t n = 0; n < count; ++n) ASSERT_EQ(stream_.Save(db, n), 1) << n;
    db.CloseSaveDataBase();
  }

  // The volume is the one the disk info file names at the moment of the call. A failed read is
  // only an EXPECT because gtest's ASSERT macros need a function returning void.
  static fs::path NewestVolume() {
    File file = File::OpenRead(DriveDataFolder('D') / kDiskInfoName);
    tagDISKINFO info{};
    EXPECT_TRUE(file.ReadAt(0, &info, sizeof info));
    return VolumePath(DriveDataFolder('D'), info.newest);
  }
  // Dereferenced unchecked, so the volume must have a header that can be read.
  static tagM4DATAHEADER Header(const fs::path& volume) { return *ReadVolumeHeader(volume); }
  // Overwrites bytes in place. A failed ASSERT leaves only this function, and the calling forgery
  // carries on.
  static void Put(const fs::path& file, uint64_t offset, const void* bytes, size_t size) {
    ASSERT_TRUE(File::OpenWrite(file).WriteAt(offset, bytes, size));
  }
  // The day-index slot of camera 0 at 10:mm of the stream's day.
  static uint64_t SlotOffset(int minute) { return DayIndexOffset(DayIndexEntry(0, 10, minute)); }
  static fs::path DayFile() { return DayIndexPath(DriveDataFolder('D'), 2024, 3, 10); }
  static tagDAYINDEXENTRY Slot(int minute) {
    tagDAYINDEXENTRY e{};
    EXPECT_TRUE(File::OpenRead(DayFile()).ReadAt(SlotOffset(minute), &e, sizeof e));
    return e;
  }
  static bool Finds(int minute) {
    CMP4DB db;
    EXPECT_EQ(db.OpenSearchDataBase(), 1);
    SYSTEMTIME at = MakeTime(2024, 3, 10, 10, minute, 0);
    tagSAVEPARAM h{};
    return db.MoveFirstPosition(0, 0, kFirstOfMinute, &at, &h, nullptr) != 0;
  }
  static void Repair() {
    CMP4DB db;
    db.SetStoreOptions(Options());
    ASSERT_EQ(db.CheckDataBase(), 0);
  }
};

// A flush that fails half-way (the file-size limit) in a writer process.
void FailAFlush(const Stream& s, const StoreOptions& options) {
  // The file-size limit and the ignored signal apply to a whole process, so a child takes them and
  // the test process keeps its own.
  pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    StoreOptions o = options;
    // With no flusher thread, writing is left to the calls made here, so a failed write can show
    // up as a refused Save.
    o.flushThread = false;
    o.syncIntervalMs = 0;  // every flush is named in the header and day index at once
    CMP4DB db;
    db.SetStoreOptions(o);
    if (db.OpenSaveDataBase() != 1) ::_exit(3);
    uint64_t n = 0;
    for (; n < 200; ++n) s.Save(db, n);
    // The limit lies 3000 bytes past the committed end, so a write crossing it is cut short or
    // fails with EFBIG; with SIGXFSZ ignored, the process survives that. Only the soft limit
    // drops, which lets it be raised again before the close.
    struct rlimit limit = {rlim_t(CorruptionTest::Header(CorruptionTest::NewestVolume()).committedEnd) + 3000, RLIM_INFINITY};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    bool refused = false;
    for (; n < 400 && !refused; ++n) refused = s.Save(db, n) == 0;
    limit.rlim_cur = RLIM_INFINITY;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    db.CloseSaveDataBase();
    ::_exit(refused ? 0 : 4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "no flush failed";
}

TEST_F(CorruptionTest, EachForgeryIsFoundAndKeptOut) {
  struct Case {
    const char* name;
    std::function<void(CorruptionTest&)> forge;
    const char* found;  // in what dvrstore check prints; empty: nothing to find
    std::function<void(CorruptionTest&)> holds;
  };
  const std::vector<Case> cases = {
      {"a flipped payload byte in the tail a crash left",
       [](CorruptionTest&) {
         const fs::path volume = NewestVolume();
         tagM4DATAHEADER h = Header(volume);
         const uint32_t last = h.lastRecord;
         uint8_t byte = 0;
         ASSERT_TRUE(File::OpenRead(volume).ReadAt(last + kFrameFixedBytes + 20, &byte, 1));
         byte ^= 0x40;
         Put(volume, last + kFrameFixedBytes + 20, &byte, 1);
         // The end moves back to the start of the damaged record, and its complement is renewed
         // with it. The header therefore stays consistent and the record counts as uncommitted
         // tail.
         h.committedEnd = last;  // the crash came before the header named it
         h.committedCheck = ~h.committedEnd;
         Put(volume, 0, &h, sizeof h);
       },
       "bytes behind the committed end",
       [](CorruptionTest& t) {
         Repair();
         EXPECT_EQ(StoreProblems(), "");
         EXPECT_EQ(ReadEveryFrame(t.stream_).size(), t.frames_ - 1) << "only the damaged frame goes";
       }},
      {"a wrong tag on a minute table",
       [](CorruptionTest&) {
         const tagDAYINDEXENTRY e = Slot(1);
         const uint8_t wrong = 0xEE;
         Put(VolumePath(DriveDataFolder('D'), e.volume),
             e.position + offsetof(RecordHead, sequenceTag), &wrong, 1);
       },
       "is not the volume's",
       [](CorruptionTest&) { EXPECT_FALSE(Finds(1)) << "a table of another recording is trusted"; }},
      {"a stale day-index slot",
       [](CorruptionTest&) {
         // The recording covers 10:00 to 10:02, so the slot copied to 10:05 points at a real
         // table, but one for 10:01.
         const tagDAYINDEXENTRY e = Slot(1);
         Put(DayFile(), SlotOffset(5), &e, sizeof e);  // 10:05 was never recorded
       },
       "stale",
       [](CorruptionTest&) {
         EXPECT_TRUE(Finds(1));
         EXPECT_FALSE(Finds(5)) << "a slot is trusted for another minute";
       }},
      {"a torn volume header",
       [](CorruptionTest&) {
         // A record behind the end, and a header whose new end lacks its
         // complement: half of a header write.
         const fs::path volume = NewestVolume();
         tagM4DATAHEADER h = Header(volume);
         RecordHead last{};
         ASSERT_TRUE(File::OpenRead(volume).ReadAt(h.lastRecord, &last, sizeof last));
         std::vector<uint8_t> record(last.length);
         ASSERT_TRUE(File::OpenRead(volume).ReadAt(h.lastRecord, record.data(), record.size()));
         // The copy is linked behind the original, which is also its predecessor for the same
         // camera.
         RecordHead forged = last;
         forged.previous = h.lastRecord;
         forged.previousSameCamera = h.lastRecord;
         std::memcpy(record.data(), &forged, sizeof forged);
         record[kFrameFixedBytes + 20] ^= 0x40;
         // Computed once the new links and the changed payload byte are in the buffer, then copied
         // in with the head. The record is thus consistent in itself, and the header is what gives
         // it away.
         forged.checksum = RecordChecksum(record.data());
         std::memcpy(record.data(), &forged, sizeof forged);
         Put(volume, h.committedEnd, record.data(), record.size());
         // The complement is left alone: with an end of 1000 and a record of 200 bytes, the header
         // says 1200 beside the complement of 1000.
         h.committedEnd += last.length;
         Put(volume, 0, &h, sizeof h);
       },
       "torn header",
       [](CorruptionTest& t) { EXPECT_FALSE(ReadEveryFrame(t.stream_).empty()); }},
      {"a flush that failed half-way",
       [](CorruptionTest& t) { FailAFlush(t.stream_, Options()); },
       "",
       [](CorruptionTest&) {}},
  };
  const fs::path base = root_;
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path root = base / ("case" + std::to_string(number++));
    fs::create_directories(root);
    ::setenv("DVR_ROOT", root.c_str(), 1);
    // Drops paths resolved under the previous root, so that the new DVR_ROOT takes effect.
    win::ResetPathCache();
    // The recording must show no problems before the forgery, so that whatever is found later
    // comes from it. The remaining case writes its own database in the child.
    if (*c.found) {
      Record(frames_);
      ASSERT_EQ(StoreProblems(), "");
    }
    c.forge(*this);
    // Taken before the holds step, because a repair there would remove the evidence.
    const std::string problems = StoreProblems();
    if (*c.found)
      EXPECT_NE(problems.find(c.found), std::string::npos) << problems;
    else
      EXPECT_EQ(problems, "");
    c.holds(*this);
  }
  ::setenv("DVR_ROOT", base.c_str(), 1);
  win::ResetPathCache();
}

}  // namespace
}  // namespace recstore::testing
