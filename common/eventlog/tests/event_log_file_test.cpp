/*
 * Exercises CEventLogFile on real files: the header block, the free space check, rotation and its
 * backups, concurrent writers and the grouped read mode. The fixture gives each test its own
 * folder and replaces the drive's free space and the rotation clock, so results don't depend on
 * the machine and backup names are known in advance. Most tests write through the log and then
 * check the result with ReadLogFile, file sizes or the sorted list of names. The last tests go
 * through CEventLog, which adds the kind switches and a limit given in bytes.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/eventlog/backup_names.h"
#include "common/eventlog/event_log.h"
#include "common/eventlog/event_log_file.h"
#include "common/eventlog/log_reader.h"
#include "platform/win/paths.h"
#include "platform/win/tests/temp_root.h"

namespace dvr::eventlog {

namespace {
namespace fs = std::filesystem;

constexpr uint64_t kMB = 1048576;
// The third value is the day of the week, so this is 3 December 2007, 06:58:07, and the backup
// stamp reads "20071203 065807".
const win::SYSTEMTIME kRotationTime{2007, 12, 1, 3, 6, 58, 7, 0};

class EventLogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep test programs running at the same time out of each other's
    // folders.
    dir_ = fs::temp_directory_path() /
           ("dvr-evlog-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The lambda reads freeBytes_ at every call, so a test can change the free space while the log
    // is open.
    file_.SetFreeSpaceSource([this](const fs::path&) { return freeBytes_; });
    file_.SetClock([] { return kRotationTime; });
  }
  void TearDown() override {
    file_.Close();
    fs::remove_all(dir_);
  }

  static tagLOGRECORD Record(int n, uint32_t mask = 1) {
    return MakeLogRecord(103, mask, n, win::SYSTEMTIME{2026, 1, 4, 1, 12, 0, 0, 0}, 2,
                         "event " + std::to_string(n));
  }
  // Makes a file of an exact size without writing its content; resize_file fills the added bytes
  // with zeros.
  static void MakeFile(const fs::path& p, uint64_t size) {
    std::ofstream(p, std::ios::binary).close();
    fs::resize_file(p, size);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
    // Directory iteration has no set order, so the names are sorted to compare them with fixed
    // lists.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
  std::optional<uint64_t> freeBytes_ = 1000 * kMB;
  CEventLogFile file_;
};

TEST_F(EventLogFileTest, NewFileBeginsWithAHeaderAndRecordsFollowWhole) {
  fs::path log = dir_ / "RecorderLog.dat";
  ASSERT_EQ(file_.Open(log.string(), 5), 1);
  EXPECT_EQ(file_.Open(log.string(), 5), 0);
  EXPECT_EQ(file_.Write(Record(1)), 1);
  EXPECT_EQ(file_.Write(Record(2)), 1);
  EXPECT_EQ(file_.Close(), 1);
  EXPECT_EQ(file_.Write(Record(3)), 0);
  // Reopening keeps the content and adds no second header.
  ASSERT_EQ(file_.Open(log.string(), 5), 1);
  EXPECT_EQ(file_.Write(Record(3)), 1);
  auto content = ReadLogFile(log);
  ASSERT_TRUE(content);
  // One header block and three records; a second header from the reopening would make five.
  ASSERT_EQ(content->blocks.size(), 4u);
  EXPECT_EQ(content->trailingBytes, 0u);
  EXPECT_FALSE(IsPlausibleRecord(content->blocks[0]));
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(content->blocks[i].subKind, i);
}

TEST_F(EventLogFileTest, FreeSpaceOfOneHundredMegabytesOrUnknownDropsRecords) {
  ASSERT_EQ(file_.Open((dir_ / "log.dat").string(), 5), 1);
  // The limit itself still counts as too little: 100 MB drops the record and 101 MB lets it
  // through.
  freeBytes_ = 100 * kMB;
  EXPECT_EQ(file_.Write(Record(1)), -2);
  freeBytes_ = std::nullopt;
  EXPECT_EQ(file_.Write(Record(1)), -2);
  freeBytes_ = 101 * kMB;
  EXPECT_EQ(file_.Write(Record(1)), 1);
  // Only the header from Open and the last record are there, so the dropped writes left no partial
  // bytes.
  EXPECT_EQ(fs::file_size(dir_ / "log.dat"), 2 * kLogRecordSize);
}

// The kept files each miss the backup pattern in one way: a longer base name, no stamp, another
// base, or something after ".bak". Only the old stamped backup may be deleted.
TEST_F(EventLogFileTest, RotatesPastTheLimitDeletingOnlyItsOwnBackups) {
  fs::path log = dir_ / "RecorderLog.dat";
  MakeFile(log, 5 * kMB);
  for (const char* keep : {"RecorderLogistics.bak", "RecorderLog.bak", "other.bak",
                           "RecorderLog20010101 000000.bak.keep"})
    std::ofstream(dir_ / keep) << "keep";
  std::ofstream(dir_ / "RecorderLog20010101 000000.bak") << "old backup";
  ASSERT_EQ(file_.Open(log.string(), 5), 1);
  // The size is checked before the record is added, so a file may end up to one record above its
  // limit.
  EXPECT_EQ(file_.Write(Record(1)), 1);  // exactly at the limit: no rotation yet
  EXPECT_EQ(fs::file_size(log), 5 * kMB + kLogRecordSize);
  EXPECT_EQ(file_.Write(Record(2)), 1);  // past it: rotated first
  EXPECT_EQ(Names(), (std::vector<std::string>{
                         "RecorderLog.bak", "RecorderLog.dat", "RecorderLog20010101 000000.bak.keep",
                         "RecorderLog20071203 065807.bak", "RecorderLogistics.bak", "other.bak"}));
  EXPECT_EQ(fs::file_size(dir_ / "RecorderLog20071203 065807.bak"), 5 * kMB + kLogRecordSize);
  auto content = ReadLogFile(log);
  ASSERT_EQ(content->blocks.size(), 2u);
  // Record 1 went away with the backup; record 2, whose write caused the rotation, comes after the
  // header of the new file.
  EXPECT_EQ(content->blocks[1].subKind, 2);
  // A second rotation in the same second replaces that backup.
  EXPECT_EQ(file_.Rotate(), 1);
  // The replaced backup now holds the short file of header and record 2, and the number of names
  // stays at six.
  EXPECT_EQ(fs::file_size(dir_ / "RecorderLog20071203 065807.bak"), 2 * kLogRecordSize);
  EXPECT_EQ(Names().size(), 6u);
}

TEST_F(EventLogFileTest, NameWithoutADotAndALimitBelowOneMegabyte) {
  CEventLog log;
  log.GetFile().SetFreeSpaceSource([](const fs::path&) { return 1000 * kMB; });
  log.GetFile().SetClock([] { return kRotationTime; });
  fs::path path = dir_ / "EVENTS";
  ASSERT_TRUE(log.OpenFile(path.string(), 500000));  // counts as 1 MB
  // Header and ten records make 4444 bytes, far below 1 MB, so no backup may appear before the
  // explicit Rotate.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(log.Write(103, 1, i, "MOTION", "m"), 1);
  EXPECT_EQ(Names(), std::vector<std::string>{"EVENTS"});
  EXPECT_EQ(log.GetFile().Rotate(), 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"EVENTS", "EVENTS20071203 065807.bak"}));
}

TEST_F(EventLogFileTest, AFailedRenameKeepsTheLogWriting) {
  fs::path log = dir_ / "RecorderLog.dat";
  // One byte past the limit makes the very first write try to rotate.
  MakeFile(log, 1 * kMB + 1);
  // A folder in the way of the backup name makes the rename fail.
  fs::create_directories(dir_ / "RecorderLog20071203 065807.bak" / "inside");
  ASSERT_EQ(file_.Open(log.string(), 1), 1);
  // The write still reports 1, because the record goes into the old file after the failed rename.
  EXPECT_EQ(file_.Write(Record(1)), 1);
  EXPECT_TRUE(file_.IsOpen());
  EXPECT_EQ(file_.Write(Record(2)), 1);
  EXPECT_EQ(fs::file_size(log), 1 * kMB + 1 + 2 * kLogRecordSize);
  // Once the way is free the next write rotates.
  fs::remove_all(dir_ / "RecorderLog20071203 065807.bak");
  EXPECT_EQ(file_.Write(Record(3)), 1);
  // Header and record 3 only; the larger file became the backup.
  EXPECT_EQ(fs::file_size(log), 2 * kLogRecordSize);
}

// A 1 MB file takes 2595 records after its header before the next write rotates, so 6000 records
// cause two rotations while the threads compete. Earlier records go with the deleted backup, so
// the test checks that what remains is whole and in order, not that everything is present.
TEST_F(EventLogFileTest, FourWritersWithASmallLimitLeaveWholeRecordsAndOneBackup) {
  std::ofstream(dir_ / "RecorderLogistics.bak") << "keep";
  std::ofstream(dir_ / "notes.txt") << "keep";
  fs::path log = dir_ / "RecorderLog.dat";
  // With the real clock the two rotations may get different stamps, so the older backup has to be
  // found by its name pattern and deleted.
  file_.SetClock(win::GetLocalTime);
  ASSERT_EQ(file_.Open(log.string(), 1), 1);
  constexpr int kThreads = 4, kPerThread = 1500;  // about 2.4 MB: at least two rotations
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(file_.Write(Record(i, 1u << t)), 1);
    });
  }
  for (auto& w : writers) w.join();
  file_.Close();

  std::vector<std::string> backups;
  for (const auto& name : Names()) {
    if (name != "RecorderLog.dat" && name != "RecorderLogistics.bak" && name != "notes.txt")
      backups.push_back(name);
  }
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_TRUE(IsLogBackupName(backups[0], "RecorderLog")) << backups[0];
  for (const fs::path& p : {log, dir_ / backups[0]}) {
    auto content = ReadLogFile(p);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->trailingBytes, 0u) << p;
    ASSERT_FALSE(content->blocks.empty());
    EXPECT_FALSE(IsPlausibleRecord(content->blocks[0])) << "header first in " << p;
    // Each thread's last number starts at -1 so that its record 0 passes. It is reset per file
    // because order is checked only within a file.
    int last[kThreads] = {-1, -1, -1, -1};
    for (size_t i = 1; i < content->blocks.size(); ++i) {
      const auto& r = content->blocks[i];
      // The mask has one bit set, at the thread's number, so counting the zeros below it gives the
      // thread: mask 4 is thread 2.
      int t = __builtin_ctz(r.cameraMask);
      ASSERT_LT(t, kThreads);
      EXPECT_EQ(FieldText(r.text, sizeof r.text), "event " + std::to_string(r.subKind));
      EXPECT_GT(r.subKind, last[t]) << "in order within a thread";
      last[t] = r.subKind;
    }
  }
}

// Four records are written and two are kept: the one with month 0 is not plausible, and code 999
// has no group.
TEST_F(EventLogFileTest, ReadModeSortsPlausibleRecordsIntoGroups) {
  fs::path log = dir_ / "log.dat";
  ASSERT_EQ(file_.Open(log.string(), 5), 1);
  file_.Write(Record(1));
  tagLOGRECORD other = Record(2);
  other.typeCode = 105;
  file_.Write(other);
  tagLOGRECORD undated = Record(3);
  undated.time.wMonth = 0;
  file_.Write(undated);
  tagLOGRECORD unknown = Record(4);
  unknown.typeCode = 999;
  file_.Write(unknown);
  file_.Close();

  CEventLogFile reader;
  // The order differs from the order of writing, so group 0 must be 105 and group 1 must be 103,
  // as asked for.
  const int32_t codes[] = {105, 103};
  reader.SetMode(CEventLogFile::kReadMode, nullptr, codes, 2);
  ASSERT_EQ(reader.Open(log.string(), 0), 2);
  EXPECT_EQ(reader.ReadAll(), 0);
  EXPECT_EQ(reader.Close(), 2);
  // The groups and the total can still be read after Close.
  ASSERT_EQ(reader.GetGroups().size(), 2u);
  EXPECT_EQ(reader.GetGroups()[0].records.size(), 1u);
  EXPECT_EQ(reader.GetGroups()[1].records.size(), 1u);
  EXPECT_EQ(reader.GetGroups()[1].records[0].subKind, 1);
  EXPECT_EQ(reader.GetTotal(), 2);
  EXPECT_EQ(reader.Open((dir_ / "missing.dat").string(), 0), -2);
}

TEST(EventLogTest, LogChecksTheKindAndItsSwitch) {
  auto dir = fs::temp_directory_path() / ("dvr-evlog-kinds-" + std::to_string(getpid()));
  fs::create_directories(dir);
  CEventLog log;
  // Slot 1 is off. Kinds 2 and 8 both map to it, so one switch silences sensor and relay.
  int32_t options[7] = {1, 0, 1, 1, 1, 1, 1};  // sensor and relay off
  EXPECT_EQ(log.Log(1, 0, 0, options, "closed"), 0);
  log.GetFile().SetFreeSpaceSource([](const fs::path&) { return 1000 * kMB; });
  ASSERT_TRUE(log.OpenFile((dir / "log.dat").string(), 5000000));
  // A kind that is switched off returns 1 like a written one; 0 is left for a closed log or an
  // unknown kind. The file content below shows that nothing was stored.
  EXPECT_EQ(log.Log(2, 0, 1, options, "sensor"), 1);
  EXPECT_EQ(log.Log(8, 0, 1, options, "relay"), 1);
  EXPECT_EQ(log.Log(9, 0, 0, options, "nine"), 0);
  EXPECT_EQ(log.Log(6, 4, 2, options, "loss"), 1);
  log.Close();
  auto content = ReadLogFile(dir / "log.dat");
  // Only the header and the loss record, kind 6 with code 105, reached the file.
  ASSERT_EQ(content->blocks.size(), 2u);
  EXPECT_EQ(content->blocks[1].typeCode, 105);
  EXPECT_EQ(content->blocks[1].cameraMask, 4u);
  EXPECT_EQ(content->blocks[1].origin, 2u);
  fs::remove_all(dir);
}

TEST(EventLogTest, TheDefaultLogFileLandsOnDriveCOfTheSystemFolder) {
  // The temporary root makes "C:\" resolve to its drives/c folder, so the test stays off the real
  // system folders.
  TempRoot root("dvr-evlog-root");
  CEventLog log;
  log.GetFile().SetFreeSpaceSource([](const fs::path&) { return 1000 * kMB; });
  ASSERT_TRUE(log.OpenFile("C:\\RecorderLog.dat", 5000000));
  EXPECT_EQ(log.Write(101, 0, 0, "SYSTEM", "start"), 1);
  log.Close();
  EXPECT_EQ(fs::file_size(root.path() / "drives" / "c" / "RecorderLog.dat"), 2 * kLogRecordSize);
}

}  // namespace

}  // namespace dvr::eventlog
