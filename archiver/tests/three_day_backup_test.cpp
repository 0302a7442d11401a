// The backup program's command line on the three-day recording of 16
// cameras on drives D and E (three_day_recording.h).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "archiver/tests/backup_frames.h"
#include "archiver/tests/three_day_recording.h"
#include "platform/recstore/db_disk_reader.h"
#include "platform/recstore/day_index.h"
#include "platform/recstore/time_util.h"
#include "tools/dvrrecord/child_process.h"

namespace archiver {
namespace {

namespace fs = std::filesystem;
using recording_run::ProgramOutput;
using recstore::CMP4DB;
using recstore::SYSTEMTIME;

SYSTEMTIME At(int y, int mo, int d, int h, int mi, int s = 0) {
  SYSTEMTIME t{};
  t.wYear = uint16_t(y), t.wMonth = uint16_t(mo), t.wDay = uint16_t(d);
  t.wHour = uint16_t(h), t.wMinute = uint16_t(mi), t.wSecond = uint16_t(s);
  return t;
}

ProgramOutput Backup(std::vector<std::string> args, std::vector<std::string> environment = {}) {
  return recording_run::RunProgram(fs::path(std::getenv("DVR_TEST_BIN")) / "dvrbackup",
                                   std::move(args), std::move(environment), 60000);
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

using ThreeDays = testing::ThreeDayTest;
using ThreeDaysCopy = testing::ThreeDayCopyTest;

TEST_F(ThreeDays, TheRecordingWrappedDAndHoldsThreeDays) {
  recstore::CDBDiskReader disks;
  ASSERT_TRUE(disks.Load());
  ASSERT_EQ(disks.GetDiskCount(), 2);
  EXPECT_EQ(disks.GetDisk(0)->GetDriveLetter(), 'D');
  EXPECT_EQ(disks.GetDisk(1)->GetDriveLetter(), 'E');
  disks.FindOldestNewest();
  const recstore::CDBDisk& d = *disks.GetDisk(0);
  EXPECT_EQ(disks.GetNewestDisk(), 0) << "the recording went round into D again";
  EXPECT_LT(d.GetNewestVolume(), d.GetOldestVolume()) << "D's ring wrapped";
  EXPECT_EQ(disks.GetOldestDisk(), 0) << "D's oldest volume holds the 24th";
  std::vector<uint32_t> days;
  for (char drive : {'D', 'E'})
    for (uint32_t day : recstore::ListDayIndexes(recstore::DriveDataFolder(drive))) days.push_back(day);
  for (uint32_t day : {20261024u, 20261025u, 20261026u})
    EXPECT_NE(std::find(days.begin(), days.end(), day), days.end()) << day;
}

// A minute of three cameras copied by the program reads back as the source
// has it, each camera from its key frame, and every picture decodes.
TEST_F(ThreeDays, AMinuteOfThreeCamerasCopiedByTheProgram) {
  const fs::path folder = target_ / "MB20261026_100100";
  const ProgramOutput run = Backup({"minute", folder.string(), "2026-10-26 10:01", "--cameras", "0,7,15"});
  ASSERT_EQ(run.status, 0) << run.output;

  CMP4DB source;
  ASSERT_EQ(source.OpenSearchDataBase(), 1);
  std::vector<testing::Frame> expected;
  const uint64_t end = recstore::TimeKey(At(2026, 10, 26, 10, 1, 59)) / 1000;
  for (testing::Frame& f : testing::ReadAll(source, At(2026, 10, 26, 10, 1), recstore::kFirstOfMinute)) {
    if (recstore::TimeKey(f.header.time) / 1000 > end) break;
    const int c = f.header.camera;
    if (c == 0 || c == 7 || c == 15) expected.push_back(std::move(f));
  }
  ASSERT_GT(expected.size(), 30u);

  CMP4DB backup;
  ASSERT_EQ(backup.OpenSearchDataBase(folder.c_str()), 1);
  const std::vector<testing::Frame> copied = testing::ReadBackup(backup, folder);
  std::map<int, bool> started;
  std::vector<const testing::Frame*> regular;
  for (const testing::Frame& f : copied) {
    const int c = f.header.camera;
    if (f.header.audio == 0 && !started[c]) {
      started[c] = true;
      EXPECT_NE(f.header.keyFrame, 0) << "camera " << c;
      if (f.header.keyFrame == 2) continue;  // fetched ahead of the minute
    }
    regular.push_back(&f);
  }
  EXPECT_EQ(started.size(), 3u);
  ASSERT_EQ(regular.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(regular[i]->header.camera, expected[i].header.camera) << i;
    ASSERT_EQ(regular[i]->data, expected[i].data) << i;
  }
  for (int camera : {0, 7, 15}) {
    const testing::Decoded d = testing::DecodeCamera(copied, camera);
    EXPECT_GT(d.pictures, 5) << camera;
    EXPECT_EQ(d.decoded, d.pictures) << camera;
  }

  const fs::path none = target_ / "MB20261025_120000";
  const ProgramOutput unrecorded = Backup({"minute", none.string(), "2026-10-25 12:00"});
  EXPECT_EQ(unrecorded.status, 1) << unrecorded.output;
  EXPECT_FALSE(fs::exists(none));
}

// Under Warsaw time range copies over the three days, the day daylight
// saving ends among them, come to their end at the last recorded frame, from
// a resume position on the first day, from none, and from the last Sunday of
// March (before the recordings that are left: the copy starts from the first
// recorded day); one from the day after the recording steps the days up to
// today and raises 22.
TEST_F(ThreeDays, RangeCopiesUnderWarsawTimeEnd) {
  const std::vector<std::string> warsaw = {"TZ=Europe/Warsaw"};
  const auto began = std::chrono::steady_clock::now();
  int n = 0;
  for (const char* from : {"2026-10-24 10:03", "first", "2026-03-29 02:30"}) {
    SCOPED_TRACE(from);
    const fs::path folder = target_ / ("AB" + std::to_string(++n));
    const ProgramOutput run =
        Backup({"range", folder.string(), from, "2026-10-26 23:59", "--cameras", "3"}, warsaw);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("stopped at 2026-10-26 10:02"), std::string::npos) << run.output;
    CMP4DB backup;
    ASSERT_EQ(backup.OpenSearchDataBase(folder.c_str()), 1);
    uint8_t days[32] = {};
    ASSERT_NE(backup.GetMonthInfomation(2026, 10, days, 0), 0);
    EXPECT_NE(days[23], 0) << "the 24th is in the folder's index";
    EXPECT_NE(days[24], 0) << "the 25th";
    EXPECT_NE(days[25], 0) << "the 26th";
  }
  const ProgramOutput after = Backup(
      {"range", (target_ / "AB9").string(), "2026-10-27 00:00", "2027-12-31 23:59"}, warsaw);
  EXPECT_EQ(after.status, 1) << after.output;
  EXPECT_NE(after.output.find("status 22"), std::string::npos) << after.output;
  EXPECT_FALSE(fs::exists(target_ / "AB9"));
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(50));
}

// With E's folder renamed away the program lists E as missing, says so once,
// still copies D's volumes, and refuses a position taken on E.
TEST_F(ThreeDaysCopy, DriveERenamedAway) {
  const ProgramOutput before = Backup({"list"});
  ASSERT_EQ(before.status, 0) << before.output;
  EXPECT_NE(before.output.find("disk 1: E:"), std::string::npos) << before.output;
  recstore::CDBDiskReader disks;
  ASSERT_TRUE(disks.Load());
  const uint32_t onE = disks.GetDisk(1)->GetNewestVolume();
  const std::string positionOnE = std::to_string(onE);
  EXPECT_EQ(Backup({"walk", "1", "E", positionOnE}).status, 0);

  fs::rename(win::DriveRoot('E'), root_ / "drives" / "e-away");
  const ProgramOutput list = Backup({"list"});
  EXPECT_EQ(list.status, 0) << list.output;
  EXPECT_NE(list.output.find("missing: E:"), std::string::npos) << list.output;
  EXPECT_EQ(Count(list.output, "drive E:"), 1u) << list.output;
  EXPECT_EQ(list.output.find("E:\\M4DATA\\M4DATA"), std::string::npos) << list.output;

  const fs::path folder = target_ / "AB20261026_100000_00_D";
  const ProgramOutput copy =
      Backup({"volumes", folder.string(), "2026-10-26 10:00", "2026-10-26 10:02"});
  EXPECT_EQ(copy.status, 0) << copy.output;
  CMP4DB backup;
  ASSERT_EQ(backup.OpenSearchDataBase(folder.c_str()), 1);
  const ProgramOutput volumes = Backup({"list", folder.string()});
  EXPECT_EQ(volumes.status, 0) << volumes.output;
  EXPECT_GT(Count(volumes.output, "M4DATA"), 1u) << volumes.output;

  const ProgramOutput walk = Backup({"walk", "1", "E", positionOnE});
  EXPECT_EQ(walk.status, 1) << walk.output;
  EXPECT_NE(walk.output.find("refused"), std::string::npos) << walk.output;
}

}  // namespace
}  // namespace archiver
