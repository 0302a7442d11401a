// The engine on a real recording (recorded_target.h).

#include "archiver/backup_engine.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "archiver/backup_settings.h"
#include "archiver/tests/backup_frames.h"
#include "archiver/tests/recorded_target.h"
#include "platform/codecs/vidpack.h"
#include "platform/recstore/disk_files.h"
#include "platform/recstore/file_io.h"
#include "platform/recstore/store_check.h"
#include "platform/recstore/tests/test_support.h"
#include "platform/recstore/time_util.h"
#include "platform/recstore/volume_format.h"

namespace archiver {
namespace {

namespace fs = std::filesystem;
using recstore::CMP4DB;
using testing::Frame;
using testing::ReadAll;
using testing::ReadBackup;

SYSTEMTIME At(int y, int mo, int d, int h, int mi, int s = 0) {
  return recstore::testing::MakeTime(y, mo, d, h, mi, s);
}

// The store's own offline check of a backup folder: no problem found.
void ExpectSound(const fs::path& folder) {
  const recstore::CheckReport report = recstore::CheckStore({folder});
  for (const std::string& problem : report.problems) ADD_FAILURE() << problem;
  EXPECT_EQ(report.volumes, 1u);
}

struct Notices {
  std::vector<int> status;
  int progress = 0;
};

class BackupEngineTest : public testing::RecordedTargetTest {
 protected:
  void SetUp() override {
    testing::RecordedTargetTest::SetUp();
    if (HasFatalFailure()) return;
    engine_.SetNotices({[this](int code) { notices_.status.push_back(code); },
                        [this](int, int) { ++notices_.progress; }});
    ASSERT_NE(engine_.Open(), 0);
  }
  void TearDown() override {
    engine_.Close();
    testing::RecordedTargetTest::TearDown();
  }
  tagBACKUP_SCHEDULE AllCamerasUntil(int y, int mo, int d, int h, int mi) {
    tagBACKUP_SCHEDULE e;
    e.cameras.fill(1);
    e.endYear = y, e.endMonth = mo, e.endDay = d, e.hour = h, e.minute = mi;
    return e;
  }
  CBackupEngine engine_;
  Notices notices_;
};

TEST_F(BackupEngineTest, MinuteCopyReadsBackFrameForFrameFromKeyFrames) {
  const fs::path folder = target_ / "MB20261219_120000";
  ASSERT_NE(engine_.OpenTarget(folder.c_str()), 0);
  const int cameras[kBackupCameras] = {1, 1, 0, 1};
  ASSERT_EQ(engine_.CopyMinute(folder.c_str(), 2026, 3, 29, 0, 0, cameras), kCopyDone);
  ASSERT_EQ(engine_.CloseTarget(), 1);
  EXPECT_TRUE(notices_.status.empty());
  EXPECT_TRUE(fs::exists(folder / "DVR_VOLUME_INFO.DAT"));
  EXPECT_TRUE(fs::exists(folder / "volumelist.lst"));
  ExpectSound(folder);

  // What the source's walk gives (in recording order, where a late frame of
  // the minute before may follow) from the minute's first frame to the first
  // one after the minute, cameras 0, 1 and 3.
  std::vector<Frame> source;
  const uint64_t end = recstore::TimeKey(At(2026, 3, 29, 0, 0, 59)) / 1000;
  for (Frame& f : ReadAll(engine_.source(), At(2026, 3, 29, 0, 0), recstore::kFirstOfMinute)) {
    if (recstore::TimeKey(f.header.time) / 1000 > end) break;
    if (f.header.camera != 2) source.push_back(std::move(f));
  }
  ASSERT_GT(source.size(), 100u);

  CMP4DB backup;
  ASSERT_NE(backup.OpenSearchDataBase(folder.c_str()), 0);
  SYSTEMTIME first{};
  ASSERT_NE(backup.GetFirstDayOfSearchDB(&first, -1), 0);
  const std::vector<Frame> copied = ReadBackup(backup, folder);
  ASSERT_EQ(engine_.lastSaved().wMinute, 0);
  EXPECT_EQ(notices_.progress, int(source.size()));

  // Each camera starts with a key frame (stored ahead with key byte 2 when
  // the minute begins with a delta frame); then the minute frame for frame.
  std::map<int, bool> started;
  std::vector<Frame> regular;
  for (const Frame& f : copied) {
    const int c = f.header.camera;
    if (f.header.audio == 0 && !started[c]) {
      started[c] = true;
      EXPECT_NE(f.header.keyFrame, 0) << "camera " << c;
      if (f.header.keyFrame == 2) continue;  // the key frame fetched ahead
    }
    regular.push_back(f);
  }
  EXPECT_EQ(started.size(), 3u);
  ASSERT_EQ(regular.size(), source.size());
  for (size_t i = 0; i < source.size(); ++i) {
    EXPECT_EQ(regular[i].header.camera, source[i].header.camera) << i;
    EXPECT_EQ(recstore::TimeKey(regular[i].header.time), recstore::TimeKey(source[i].header.time)) << i;
    ASSERT_EQ(regular[i].data, source[i].data) << i;
  }
  // Each camera's pictures decode from its first one in the folder.
  for (int camera : {0, 1, 3}) {
    const testing::Decoded d = testing::DecodeCamera(copied, camera);
    EXPECT_GT(d.pictures, 10) << camera;
    EXPECT_EQ(d.decoded, d.pictures) << camera;
  }
}

TEST_F(BackupEngineTest, UnrecordedMinuteMakesNoFolder) {
  const fs::path folder = target_ / "MB1";
  ASSERT_NE(engine_.OpenTarget(folder.c_str()), 0);
  const int cameras[kBackupCameras] = {1, 1, 1, 1};
  EXPECT_EQ(engine_.CopyMinute(folder.c_str(), 2026, 3, 28, 12, 0, cameras), kCopyNothing);
  EXPECT_EQ(engine_.CopyMinute(folder.c_str(), 2026, 3, 20, 0, 0, cameras), kCopyNothing);
  const int none[kBackupCameras] = {};
  EXPECT_EQ(engine_.CopyMinute(folder.c_str(), 2026, 3, 29, 0, 0, none), kCopyDone);
  EXPECT_EQ(engine_.CloseTarget(), 1);
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_EQ(notices_.progress, 0);
}

// Resume positions that name no usable time start at the first recorded day;
// a stop after the first frame saved ends with 1 and the range end there.
TEST_F(BackupEngineTest, RangeCopyStartsAtTheFirstRecordedDayAndStops) {
  const SYSTEMTIME starts[] = {SYSTEMTIME{}, At(2000, 6, 1, 10, 0), At(3000, 1, 1, 0, 0),
                               At(2026, 3, 1, 23, 58)};
  for (const SYSTEMTIME& start : starts) {
    SCOPED_TRACE(start.wYear);
    notices_ = {};
    CBackupEngine engine;
    SYSTEMTIME firstSaved{};
    engine.SetNotices({[this](int code) { notices_.status.push_back(code); },
                       [&](int, int kind) {
                         EXPECT_EQ(kind, kRangeCopy);
                         firstSaved = engine.lastSaved();
                         engine.RequestStop();
                       }});
    ASSERT_NE(engine.Open(), 0);
    const fs::path folder = target_ / ("AB" + std::to_string(start.wYear));
    ASSERT_NE(engine.OpenTarget(folder.c_str()), 0);
    EXPECT_EQ(engine.CopyRange(AllCamerasUntil(2026, 3, 29, 0, 2), start), kCopyDone);
    engine.CloseTarget();
    EXPECT_EQ(notices_.status, std::vector<int>{kStatusStopped});
    EXPECT_EQ(firstSaved.wDay, 28);
    EXPECT_EQ(firstSaved.wHour, 23);
    EXPECT_EQ(engine.rangeEnd().wDay, firstSaved.wDay);
    EXPECT_EQ(recstore::TimeKey(engine.rangeEnd()) / 1000, recstore::TimeKey(firstSaved) / 1000);
    engine.Close();
  }
}

TEST_F(BackupEngineTest, RangeCopyToTheEntrysEndAndNoDayAfterTheRecording) {
  const fs::path folder = target_ / "AB20261219_000000";
  ASSERT_NE(engine_.OpenTarget(folder.c_str()), 0);
  EXPECT_EQ(engine_.CopyRange(AllCamerasUntil(2026, 3, 29, 0, 0), At(2026, 3, 28, 23, 59)),
            kCopyDone);
  engine_.CloseTarget();
  EXPECT_TRUE(notices_.status.empty());
  // The end is 00:00:00: the copy stops at the first frame after it.
  const SYSTEMTIME end = engine_.rangeEnd();
  EXPECT_EQ(end.wDay, 29);
  EXPECT_EQ(end.wMinute, 0);
  EXPECT_GT(end.wSecond * 1000 + end.wMilliseconds, 0);
  EXPECT_EQ(end.wMilliseconds, 0);
  CMP4DB backup;
  ASSERT_NE(backup.OpenSearchDataBase(folder.c_str()), 0);
  const std::vector<Frame> copied = ReadBackup(backup, folder);
  ASSERT_FALSE(copied.empty());
  for (const Frame& f : copied) {
    EXPECT_TRUE(f.header.time.wDay == 28 || recstore::TimeKey(f.header.time) <
                                                recstore::TimeKey(At(2026, 3, 29, 0, 0, 1)));
  }

  notices_ = {};
  ASSERT_NE(engine_.OpenTarget((target_ / "AB2").c_str()), 0);
  EXPECT_EQ(engine_.CopyRange(AllCamerasUntil(2026, 12, 31, 0, 0), At(2026, 3, 30, 1, 0)),
            kCopyNoDay);
  engine_.CloseTarget();
  EXPECT_EQ(notices_.status, std::vector<int>{kStatusNoRecordedDay});
  EXPECT_FALSE(fs::exists(target_ / "AB2"));
}

// A scheduled copy keeps where it stopped as its entry's resume position;
// the next one goes on from that minute.
TEST_F(BackupEngineTest, ResumePositionCarriesOverToTheNextCopy) {
  const fs::path file = target_ / "halvane.dat";
  std::ofstream(file) << "[BACKUP]\nLEN=1\nCAMERA1=0,1,2,3\nTIME1=0,0\n";
  CBackupSettings settings(file);
  settings.Load();
  tagBACKUP_SCHEDULE entry = settings.schedule().at(0);
  entry.endYear = 2026, entry.endMonth = 3, entry.endDay = 29;
  ASSERT_NE(engine_.OpenTarget((target_ / "AB1").c_str()), 0);
  ASSERT_EQ(engine_.CopyRange(entry, CBackupSettings::TimeToSystemTime(entry.resume)), kCopyDone);
  engine_.CloseTarget();
  const SYSTEMTIME stopped = engine_.rangeEnd();
  settings.SavePosition(1, CBackupSettings::SystemTimeToTime(stopped));

  CBackupSettings again(file);
  again.Load();
  entry.resume = again.schedule().at(0).resume;
  entry.minute = 2;
  ASSERT_NE(engine_.OpenTarget((target_ / "AB2").c_str()), 0);
  ASSERT_EQ(engine_.CopyRange(entry, CBackupSettings::TimeToSystemTime(entry.resume)), kCopyDone);
  engine_.CloseTarget();
  // Nothing before that minute is copied again but the key frames its
  // pictures start from (stored ahead, or again at a volume's start, with
  // their own earlier times).
  SYSTEMTIME minute = stopped;
  minute.wSecond = 0, minute.wMilliseconds = 0;
  CMP4DB backup;
  ASSERT_NE(backup.OpenSearchDataBase((target_ / "AB2").c_str()), 0);
  const std::vector<Frame> copied = ReadBackup(backup, target_ / "AB2");
  ASSERT_FALSE(copied.empty());
  for (const Frame& f : copied) {
    if (f.header.keyFrame != 0) continue;
    EXPECT_GE(CBackupSettings::SystemTimeToTime(f.header.time),
              CBackupSettings::SystemTimeToTime(minute))
        << "camera " << int(f.header.camera) << " at " << CBackupSettings::FormatStamp(f.header.time);
  }
  EXPECT_EQ(engine_.rangeEnd().wMinute, 2);
}

TEST_F(BackupEngineTest, FullFolderAnswersWithoutWritingAndReadsBack) {
  const fs::path folder = target_ / "MBfull";
  ASSERT_NE(engine_.OpenTarget(folder.c_str()), 0);
  engine_.SetFolderSize(1, 1500, 0, target_.c_str());  // 1,500,000 bytes: a day index and some frames
  const int cameras[kBackupCameras] = {1, 1, 1, 1};
  EXPECT_EQ(engine_.CopyMinute(folder.c_str(), 2026, 3, 29, 0, 1, cameras), kCopyTargetFull);
  ASSERT_EQ(engine_.CloseTarget(), 1);
  EXPECT_EQ(notices_.status, std::vector<int>{kStatusTargetFull});
  uint64_t bytes = 0;
  for (const auto& entry : fs::directory_iterator(folder)) bytes += entry.file_size();
  EXPECT_LE(bytes, 1'500'000u + 2 * 72 + 264);
  ExpectSound(folder);
  CMP4DB backup;
  ASSERT_NE(backup.OpenSearchDataBase(folder.c_str()), 0);
  // Every frame saved before the full answer is there (with the key frames
  // fetched ahead), and nothing after it.
  const size_t copied = ReadBackup(backup, folder).size();
  EXPECT_GT(notices_.progress, 10);
  EXPECT_GE(copied, size_t(notices_.progress));
  EXPECT_LE(copied, size_t(notices_.progress) + 4);
}

TEST(BackupDays, NextDayStepsTheCalendarAcrossDaylightSaving) {
  const char* old = std::getenv("TZ");
  ::setenv("TZ", "Europe/Warsaw", 1);
  ::tzset();
  const struct {
    int y, m, d, ny, nm, nd;
  } cases[] = {{2026, 10, 25, 2026, 10, 26}, {2026, 3, 29, 2026, 3, 30}, {2026, 10, 24, 2026, 10, 25},
               {2026, 12, 31, 2027, 1, 1},   {2028, 2, 28, 2028, 2, 29}, {2027, 2, 28, 2027, 3, 1}};
  for (const auto& c : cases) {
    int y = 0, m = 0, d = 0;
    CBackupEngine::NextDay(c.y, c.m, c.d, &y, &m, &d);
    EXPECT_EQ(y * 10000 + m * 100 + d, c.ny * 10000 + c.nm * 100 + c.nd) << c.y << "-" << c.m << "-" << c.d;
  }
  if (old)
    ::setenv("TZ", old, 1);
  else
    ::unsetenv("TZ");
  ::tzset();
}

}  // namespace
}  // namespace archiver
