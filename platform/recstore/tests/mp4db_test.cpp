// The database through CMP4DB: what the recorder writes, the readers find.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <map>
#include <set>
#include <thread>
#include <tuple>

#include "platform/recstore/day_index.h"
#include "platform/recstore/disk_set.h"
#include "platform/recstore/tests/test_support.h"

namespace recstore::testing {
namespace {

class Mp4DbTest : public StoreTest {
 protected:
  // Writes frames [from, to) of the stream through a fresh writer.
  void Record(const Stream& s, uint64_t from, uint64_t to, const StoreOptions& o) {
    CMP4DB db;
    db.SetStoreOptions(o);
    ASSERT_EQ(db.CheckDataBase(), 0);
    ASSERT_EQ(db.OpenSaveDataBase(), 1);
    for (uint64_t n = from; n < to; ++n) ASSERT_EQ(s.Save(db, n), 1) << n;
    db.CloseSaveDataBase();
    EXPECT_EQ(StoreProblems(), "");
  }
  // Every frame of a walk from the current position, checked against the stream.
  std::vector<uint64_t> Walk(CMP4DB& db, const Stream& s, bool forward) {
    std::vector<uint64_t> seen;
    do {
      tagSAVEPARAM h{};
      auto data = ReadCurrent(db, &h);
      auto n = s.Check(h, data);
      EXPECT_TRUE(n.has_value());
      if (!n) break;
      if (h.keyFrame != 2) seen.push_back(*n);  // key frames stored again are not new frames
    } while ((forward ? db.MoveNextPosition(nullptr, nullptr)
                      : db.MovePreviousPosition(nullptr, nullptr)) == 0);
    return seen;
  }
};

TEST_F(Mp4DbTest, MapsSeeksStepsAndKeyFramesAgreeWithWhatWasWritten) {
  Stream s;  // 2 cameras, 5 frames a second, 3 minutes from 10:00:00
  const uint64_t frames = 2 * 5 * 180;
  char path[kMaxPath] = {};
  uint32_t position = 0;
  const uint64_t marked = 2 * 5 * 75 + 1 + 4;  // camera 1, 10:01:15.8, a delta frame
  {
    CMP4DB db;
    db.SetStoreOptions(SmallStore("D", 64, 4u << 20));
    ASSERT_EQ(db.CheckDataBase(), 0);
    ASSERT_EQ(db.OpenSaveDataBase(), 1);
    for (uint64_t n = 0; n < frames; ++n)
      ASSERT_EQ(n == marked ? s.Save(db, n, path, &position) : s.Save(db, n), 1);
    db.CloseSaveDataBase();
  }
  EXPECT_EQ(StoreProblems(), "");
  EXPECT_STREQ(path, "D:\\M4DATA\\M4DATA00001.DAT");

  CMP4DB db;
  ASSERT_EQ(db.OpenSearchDataBase(), 1);
  EXPECT_EQ(db.GetSearchDiskCount(), 1);
  uint8_t days[32];
  std::memset(days, 0xEE, sizeof days);
  EXPECT_EQ(db.GetMonthInfomation(2024, 3, days, 0), 1);
  for (int d = 1; d <= 31; ++d) EXPECT_EQ(days[d - 1], d == 10 ? 1 : 0) << d;
  EXPECT_EQ(days[31], 0xEE) << "the table is 31 bytes";
  EXPECT_EQ(db.GetMonthInfomation(2024, 4, days, 0), 0);

  uint8_t map[768];
  std::memset(map, 0xFF, sizeof map);
  ASSERT_EQ(db.GetDateInformation(2024, 3, 10, map, kDayMapCameraMajor, 0), 1);
  for (int c = 0; c < 32; ++c)
    for (int h = 0; h < 24; ++h) EXPECT_EQ(map[c * 24 + h], (c < 2 && h == 10) ? 1 : 0);
  std::memset(map, 0xFF, sizeof map);
  ASSERT_EQ(db.GetDateInformation(2024, 3, 10, map, kDayMapHourMajor, 0), 1);
  for (int h = 0; h < 24; ++h)
    for (int c = 0; c < 32; ++c) EXPECT_EQ(map[h * 32 + c], (c < 2 && h == 10) ? 1 : 0xFF);
  uint8_t minutes[60];
  ASSERT_EQ(db.GetMinuteInfomation(10, 1, minutes, 0), 1);
  for (int m = 0; m < 60; ++m) EXPECT_EQ(minutes[m], m < 3 ? 1 : 0);
  EXPECT_EQ(db.GetMinuteInfomation(10, 5, minutes, 0), 0);
  EXPECT_EQ(db.GetDateInformation(2024, 3, 11, map, 0, 0), 0);
  EXPECT_EQ(db.GetDateInformation(2024, 2, 39, map, 0, 0), 0) << "not 2024-03-10 by another name";
  EXPECT_EQ(db.GetMonthInfomation(2024, 15, days, 0), 0);

  SYSTEMTIME first{};
  ASSERT_EQ(db.GetFirstDayOfSearchDB(&first, -1), 1);
  EXPECT_EQ(DayKey(first), 20240310u);

  // A second of camera 1, then every frame of it to the end, and back.
  tagSAVEPARAM h{};
  SYSTEMTIME at = MakeTime(2024, 3, 10, 10, 1, 15);
  ASSERT_NE(db.MoveFirstPosition(0, 1, kAtOrAfterSecond, &at, &h, nullptr), 0);
  EXPECT_TRUE(SameTime(h.time, at));
  auto forward = Walk(db, s, true);
  ASSERT_EQ(forward.size(), 5u * 105);
  for (size_t i = 0; i < forward.size(); ++i) EXPECT_EQ(forward[i], 2 * 5 * 75 + 1 + 2 * i);
  EXPECT_EQ(db.MoveNextPosition(&h, nullptr), 2);
  auto back = Walk(db, s, false);
  ASSERT_EQ(back.size(), 5u * 180);
  EXPECT_EQ(back.front(), frames - 1);
  EXPECT_EQ(back.back(), 1u);

  // Kinds: first of the hour, of a minute; a minute without recording fails.
  at = MakeTime(2024, 3, 10, 10, 2, 30);
  ASSERT_NE(db.MoveFirstPosition(0, 0, kFirstOfHour, &at, &h, nullptr), 0);
  EXPECT_TRUE(SameTime(h.time, s.start));
  ASSERT_NE(db.MoveFirstPosition(0, 0, kFirstOfMinute, &at, &h, nullptr), 0);
  EXPECT_TRUE(SameTime(h.time, MakeTime(2024, 3, 10, 10, 2, 0)));
  at = MakeTime(2024, 3, 10, 10, 5, 0);
  EXPECT_EQ(db.MoveFirstPosition(0, 0, kFirstOfMinute, &at, &h, nullptr), 0);

  // All cameras: the walk interleaves both in the order they were written.
  at = MakeTime(2024, 3, 10, 10, 0, 0);
  ASSERT_NE(db.MoveFirstPosition(0, kAllCameras, kFirstOfMinute, &at, &h, nullptr), 0);
  auto all = Walk(db, s, true);
  ASSERT_EQ(all.size(), frames);
  for (size_t i = 0; i < all.size(); ++i) ASSERT_EQ(all[i], i);

  // The stored place of SaveImageToDB_POS finds the frame again, and its key frame.
  ASSERT_NE(db.MovePositionDirect("D:\\M4DATA", 1, position, &h, nullptr), 0);
  tagSAVEPARAM got{};
  EXPECT_EQ(s.Check(got, ReadCurrent(db, &got)), marked);
  tagSAVEPARAM key{};
  ASSERT_NE(db.GetCurrentIFrameHeader(&key, nullptr), 0);
  EXPECT_EQ(key.keyFrame, 1);
  std::vector<uint8_t> keyData(key.dataLength);
  tagDB_DATA_POS place{};
  ASSERT_NE(db.GetCurrentIFrameData(keyData.data(), key.dataLength, nullptr, 0, &place), 0);
  EXPECT_EQ(s.Check(key, keyData), marked - 2 * (s.Index(marked) % 5));
  EXPECT_EQ(db.GetCurrentIFrameData(keyData.data(), key.dataLength - 1, nullptr, 0, &place), 0)
      << "a buffer too small gets nothing";
  ASSERT_NE(db.MovePositionDirect(path, 0, position, &h, nullptr), 0) << "the volume file path";
  EXPECT_EQ(db.MovePositionDirect("D:\\M4DATA", 1, position + 8, &h, nullptr), 0);
  EXPECT_EQ(db.MovePositionDirect("D:\\M4DATA", 1, 1u << 30, &h, nullptr), 0);

  tagPOS_ACCESS_INFO info{};
  std::strcpy(info.savePath, path);
  info.position = position;
  info.camera = 1;
  ASSERT_EQ(db.GetImageInfoFromDB_POS(&info), 1);
  EXPECT_STREQ(info.folder, "D:\\M4DATA");
  EXPECT_EQ(info.place.volume, 1u);
  EXPECT_EQ(info.place.position, position);
  char folder[kMaxPath];
  ASSERT_EQ(db.GetDirectory(int(info.place.disk), folder), 1);
  EXPECT_STREQ(folder, "D:\\M4DATA");
  info.camera = 0;
  EXPECT_EQ(db.GetImageInfoFromDB_POS(&info), 0);
}

TEST_F(Mp4DbTest, TextTravelsWithItsFrameAndBoundedCopies) {
  CMP4DB db;
  db.SetStoreOptions(SmallStore());
  ASSERT_EQ(db.OpenSaveDataBase(), 1);
  const SYSTEMTIME t = MakeTime(2024, 5, 1, 8, 30, 5);
  tagSAVEPARAM h = FrameHeader(3, t, true, 100);
  std::vector<uint8_t> data(100, 7);
  tagTEXT_HEADER th{};
  th.marker = kRecordMarker;
  th.textLength = 11;
  th.x = 12;
  th.show = 1;
  ASSERT_EQ(db.SaveImageToDB(&h, data.data(), &th, "SALE 12.50\n"), 1);
  db.CloseSaveDataBase();

  ASSERT_EQ(db.OpenSearchDataBase(), 1);
  tagSAVEPARAM got{};
  tagTEXT_HEADER gotText{};
  ASSERT_NE(db.MoveFirstPosition(0, 3, kFirstOfMinute, &t, &got, &gotText), 0);
  EXPECT_EQ(got.totalLength, 111u);
  EXPECT_EQ(gotText.textLength, 11u);
  EXPECT_EQ(gotText.x, 12);
  char text[6];
  std::memset(text, 'x', sizeof text);
  std::vector<uint8_t> buffer(100);
  ASSERT_EQ(db.GetCurrentData(buffer.data(), 100, text, sizeof text, nullptr), 1);
  EXPECT_STREQ(text, "SALE ");
  EXPECT_EQ(buffer, data);
}

TEST_F(Mp4DbTest, RefusesWhatIsNotAFrame) {
  CMP4DB db;
  db.SetStoreOptions(SmallStore());
  std::vector<uint8_t> data(10);
  tagSAVEPARAM h = FrameHeader(0, MakeTime(2024, 1, 1, 0, 0, 0), true, 10);
  EXPECT_EQ(db.SaveImageToDB(&h, data.data(), nullptr, nullptr), 0) << "not open";
  ASSERT_EQ(db.OpenSaveDataBase(), 1);
  tagSAVEPARAM bad = h;
  bad.camera = 32;
  EXPECT_EQ(db.SaveImageToDB(&bad, data.data(), nullptr, nullptr), 0);
  bad = h;
  bad.time.wMonth = 13;
  EXPECT_EQ(db.SaveImageToDB(&bad, data.data(), nullptr, nullptr), 0);
  EXPECT_EQ(db.SaveImageToDB(&h, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(db.SaveImageToDB(nullptr, data.data(), nullptr, nullptr), 0);
  EXPECT_EQ(db.SaveImageToDB(&h, data.data(), nullptr, nullptr), 1);

  CMP4DB second;
  second.SetStoreOptions(SmallStore());
  EXPECT_EQ(second.OpenSaveDataBase(), 0) << "one writer at a time";
  EXPECT_EQ(second.CheckDataBase(), 0) << "a reader's check touches nothing and passes";
}

// Network clients hand their dates and cameras straight to the reader: it
// refuses what lies outside the calendar or the 32 cameras.
TEST_F(Mp4DbTest, TheReaderRefusesDatesAndCamerasOutOfRange) {
  Stream s;
  s.start = MakeTime(2024, 2, 28, 10, 0, 0);
  {
    CMP4DB db;
    db.SetStoreOptions(SmallStore());
    ASSERT_EQ(db.CheckDataBase(), 0);
    ASSERT_EQ(db.OpenSaveDataBase(), 1);
    for (uint64_t n = 0; n < 10; ++n) ASSERT_EQ(s.Save(db, n), 1);
    db.CloseSaveDataBase();
  }
  CMP4DB db;
  ASSERT_EQ(db.OpenSearchDataBase(), 1);
  uint8_t days[31], map[768], minutes[60];
  EXPECT_EQ(db.GetMonthInfomation(2024, 2, days, 0), 1);
  for (int month : {0, 13, -1}) EXPECT_EQ(db.GetMonthInfomation(2024, month, days, 0), 0) << month;
  struct Day {
    int year, month, day;
  } const badDays[] = {{2024, 2, 30}, {2005, 2, 29}, {2024, 13, 1}, {2024, 0, 1},
                       {2024, 1, 0},  {2024, 1, 32}, {70000, 1, 1}, {-1, 1, 1}};
  for (const Day& d : badDays)
    EXPECT_EQ(db.GetDateInformation(d.year, d.month, d.day, map, kDayMapHourMajor, 0), 0)
        << d.year << "-" << d.month << "-" << d.day;
  ASSERT_EQ(db.GetDateInformation(2024, 2, 28, map, kDayMapHourMajor, 0), 1);
  for (auto [hour, camera] : {std::pair{24, 0}, {-1, 0}, {10, 32}, {10, -1}, {10, 255}})
    EXPECT_EQ(db.GetMinuteInfomation(hour, camera, minutes, 2), 0) << hour << " " << camera;
  EXPECT_EQ(db.GetMinuteInfomation(10, 0, minutes, 2), 1);
  SYSTEMTIME at = s.start;
  for (int camera : {33, -1, 255})
    EXPECT_EQ(db.MoveFirstPosition(0, camera, kFirstOfMinute, &at, nullptr, nullptr), 0) << camera;
  for (SYSTEMTIME bad : {MakeTime(2024, 2, 30, 10, 0, 0), MakeTime(2024, 2, 28, 25, 0, 0),
                         MakeTime(2024, 2, 28, 10, 61, 0), MakeTime(2024, 14, 1, 0, 0, 0)})
    EXPECT_EQ(db.MoveFirstPosition(0, 0, kAtOrAfterSecond, &bad, nullptr, nullptr), 0);
  ASSERT_EQ(db.MoveFirstPosition(0, 0, kFirstOfMinute, &at, nullptr, nullptr), 1);
  EXPECT_EQ(db.ChangeMoveFirstPosition(0, 33, nullptr, nullptr), 0);
}

TEST_F(Mp4DbTest, AFullRingReusesTheOldestVolumeAndClearsItsIndexes) {
  Stream s;
  s.cameras = 3;
  s.stepMs = 500;
  const StoreOptions o = SmallStore("D", 5, 64u << 10);  // volumes 1..4 of 64 KiB
  std::vector<std::pair<int, uint32_t>> volumeEvents;
  const uint64_t frames = 3 * 2 * 60 * 12;  // 12 minutes, far more than the ring holds
  {
    CMP4DB db;
    db.SetStoreOptions(o);
    db.SetNotifier([&](void*, uint32_t message, uintptr_t w, intptr_t l) {
      if (message == 0x5F5) volumeEvents.push_back({int(w), uint32_t(l)});
    });
    db.SetParentHwnd(nullptr, 0x5F5);
    ASSERT_EQ(db.OpenSaveDataBase(), 1);
    for (uint64_t n = 0; n < frames; ++n) ASSERT_EQ(s.Save(db, n), 1);
    char drive = 0;
    int volume = -1, count = 0;
    ASSERT_EQ(db.GetCurrVolumeDrive(&drive, &volume, &count), 1);
    EXPECT_EQ(drive, 'D');
    EXPECT_EQ(count, 4);
    EXPECT_GE(volume, 0);
    EXPECT_LT(volume, 4);
    db.CloseSaveDataBase();
  }
  EXPECT_EQ(StoreProblems(), "");
  ASSERT_GT(volumeEvents.size(), 8u);
  for (auto [count, current] : volumeEvents) {
    EXPECT_EQ(count, 4);
    EXPECT_LT(current, 4u);
  }

  Disk disk;
  disk.folder = DriveDataFolder('D');
  std::vector<std::string> notes;
  auto disks = PrepareDisks(o, notes);
  ASSERT_EQ(disks.size(), 1u);
  const tagDISKINFO& info = disks[0].info;
  EXPECT_EQ(info.slots, 5u);
  EXPECT_EQ(info.oldest, info.newest % 4 + 1) << "the ring is full";

  // Every used slot of every day index points at a table that is there.
  size_t used = 0;
  std::vector<tagDAYINDEXENTRY> table(kDayIndexEntries);
  for (uint32_t day : ListDayIndexes(disks[0].folder)) {
    ASSERT_TRUE(ReadDayEntries(disks[0].folder, day, 0, kDayIndexEntries, table.data()));
    for (const auto& e : table) {
      if (!e.used) continue;
      ++used;
      EXPECT_GE(e.volume, 1u);
      EXPECT_LE(e.volume, 4u);
    }
  }
  EXPECT_GT(used, 0u);

  // The overwritten start is gone; what is left reads back whole and in order.
  CMP4DB db;
  ASSERT_EQ(db.OpenSearchDataBase(), 1);
  tagSAVEPARAM h{};
  SYSTEMTIME at = s.start;
  EXPECT_EQ(db.MoveFirstPosition(0, kAllCameras, kFirstOfMinute, &at, &h, nullptr), 0);
  ASSERT_NE(db.MoveFirstPosition(0, kAllCameras, kFirstOfHour, &at, &h, nullptr), 0);
  auto all = Walk(db, s, true);
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.back(), frames - 1);
  for (size_t i = 1; i < all.size(); ++i) ASSERT_EQ(all[i], all[i - 1] + 1);
  SYSTEMTIME first{};
  ASSERT_EQ(db.GetFirstDayOfSearchDB(&first, 0), 1);
}

TEST_F(Mp4DbTest, SeveralDrivesFormOneRing) {
  Stream s;
  s.cameras = 2;
  const StoreOptions o = SmallStore("DE", 4, 64u << 10);
  const uint64_t frames = 2 * 5 * 60 * 3;
  Record(s, 0, frames, o);
  {
    CMP4DB check;  // a later check repairs nothing that is whole
    check.SetStoreOptions(o);
    ASSERT_EQ(check.CheckDataBase(), 0);
  }
  CMP4DB db;
  ASSERT_EQ(db.OpenSearchDataBase(), 1);
  EXPECT_EQ(db.GetSearchDiskCount(), 2);
  char folder[kMaxPath];
  ASSERT_EQ(db.GetDirectory(1, folder), 1);
  EXPECT_STREQ(folder, "E:\\M4DATA");
  tagSAVEPARAM h{};
  SYSTEMTIME at = s.start;
  ASSERT_NE(db.MoveFirstPosition(0, kAllCameras, kFirstOfHour, &at, &h, nullptr), 0);
  auto all = Walk(db, s, true);
  ASSERT_GT(all.size(), 100u);
  EXPECT_EQ(all.back(), frames - 1);
  for (size_t i = 1; i < all.size(); ++i) ASSERT_EQ(all[i], all[i - 1] + 1);
  // Camera by camera the same frames, across the drive change.
  ASSERT_NE(db.MoveFirstPosition(0, 1, kFirstOfHour, &at, &h, nullptr), 0);
  auto one = Walk(db, s, true);
  std::vector<uint64_t> odd;
  for (uint64_t n : all)
    if (n % 2 == 1) odd.push_back(n);
  EXPECT_EQ(one, odd);
}

TEST_F(Mp4DbTest, ATornTailIsCutAndRecordingGoesOnInTheSameVolume) {
  Stream s;
  const StoreOptions o = SmallStore("D", 8, 4u << 20);
  Record(s, 0, 200, o);
  // A half-written record behind the last whole one, as a crash leaves it.
  auto path = VolumePath(DriveDataFolder('D'), 1);
  auto header = ReadVolumeHeader(path);
  ASSERT_TRUE(header);
  {
    File f = File::OpenWrite(path);
    std::vector<uint8_t> torn(700, 0);
    RecordHead head{};
    head.magic = kRecordMagic;
    head.length = 4096;
    std::memcpy(torn.data(), &head, sizeof head);
    ASSERT_TRUE(f.WriteAt(header->committedEnd, torn.data(), torn.size()));
  }
  Record(s, 200, 400, o);
  CMP4DB db;
  ASSERT_EQ(db.OpenSearchDataBase(), 1);
  tagSAVEPARAM h{};
  SYSTEMTIME at = s.start;
  ASSERT_NE(db.MoveFirstPosition(0, kAllCameras, kFirstOfHour, &at, &h, nullptr), 0);
  auto all = Walk(db, s, true);
  ASSERT_EQ(all.size(), 400u);
  for (size_t i = 0; i < all.size(); ++i) ASSERT_EQ(all[i], i);
  auto after = ReadVolumeHeader(path);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->sequence, header->sequence) << "the same volume goes on";
}

// A volume takes the disk blocks of its whole size when it starts, and again
// when recording goes on in it after a cut tail; its file size stays that of
// its records, which is all a reader or the check sees.
TEST_F(Mp4DbTest, AVolumeHoldsTheBlocksOfItsWholeSizeWhileItsFileHoldsOnlyItsRecords) {
  Stream s;
  const uint32_t volumeBytes = 4u << 20;
  const StoreOptions o = SmallStore("D", 8, volumeBytes);
  const auto path = VolumePath(DriveDataFolder('D'), 1);
  const auto blocksAndSize = [&] {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return std::pair<uint64_t, uint64_t>(uint64_t(st.st_blocks) * 512, uint64_t(st.st_size));
  };
  Record(s, 0, 200, o);
  {
    // Where the file system cannot take blocks ahead, there is nothing to see.
    File probe = File::OpenWrite(path.parent_path() / "probe");
    const bool reserves = probe.Reserve(1u << 20);
    std::filesystem::remove(path.parent_path() / "probe");
    if (!reserves) GTEST_SKIP() << "the file system takes no blocks ahead";
  }
  auto [blocks, size] = blocksAndSize();
  EXPECT_GE(blocks, volumeBytes);
  EXPECT_LT(size, uint64_t(volumeBytes) / 4);
  const auto header = ReadVolumeHeader(path);
  ASSERT_TRUE(header);
  EXPECT_EQ(size, header->committedEnd) << "the file ends at its last record";

  // A torn record behind the last whole one is cut away, blocks and all;
  // recording goes on in the volume, which takes its blocks again.
  {
    File f = File::OpenWrite(path);
    std::vector<uint8_t> torn(700, 0);
    ASSERT_TRUE(f.WriteAt(header->committedEnd, torn.data(), torn.size()));
  }
  Record(s, 200, 400, o);
  std::tie(blocks, size) = blocksAndSize();
  EXPECT_GE(blocks, volumeBytes);
  EXPECT_EQ(size, ReadVolumeHeader(path)->committedEnd);
  CMP4DB db;
  ASSERT_EQ(db.OpenSearchDataBase(), 1);
  tagSAVEPARAM h{};
  SYSTEMTIME at = s.start;
  ASSERT_NE(db.MoveFirstPosition(0, kAllCameras, kFirstOfHour, &at, &h, nullptr), 0);
  EXPECT_EQ(Walk(db, s, true).size(), 400u);
}

TEST_F(Mp4DbTest, ADeltaFrameFindsItsKeyFrameAfterAVolumeChange) {
  Stream s;
  s.cameras = 1;
  s.gop = 1000;  // one key frame only, at the start
  const StoreOptions o = SmallStore("D", 8, 64u << 10);
  Record(s, 0, 600, o);
  CMP4DB db;
  ASSERT_EQ(db.OpenSearchDataBase(), 1);
  tagSAVEPARAM h{};
  SYSTEMTIME at = s.Time(599);
  ASSERT_NE(db.MoveFirstPosition(0, 0, kAtOrAfterSecond, &at, &h, nullptr), 0);
  tagSAVEPARAM key{};
  ASSERT_NE(db.GetCurrentIFrameHeader(&key, nullptr), 0);
  EXPECT_EQ(key.keyFrame, 2) << "the key frame stored again in the new volume";
  EXPECT_TRUE(SameTime(key.time, s.start));
  std::vector<uint8_t> keyData(key.dataLength);
  ASSERT_NE(db.GetCurrentIFrameData(keyData.data(), key.dataLength, nullptr, 0, nullptr), 0);
  EXPECT_EQ(keyData, s.Data(0));
}

TEST_F(Mp4DbTest, ASeekIntoAWrappedRingStartsAtTheKeyFrameCarriedIntoTheOldestVolume) {
  Stream s;
  s.cameras = 1;
  s.gop = 100000;  // one key frame only: every later volume starts from a carried copy
  Record(s, 0, 2000, SmallStore("D", 3, 64u << 10));
  CMP4DB db;
  ASSERT_EQ(db.OpenSearchDataBase(), 1);
  tagSAVEPARAM h{};
  SYSTEMTIME at = s.start;
  ASSERT_NE(db.MoveFirstPosition(0, 0, kFirstOfDay, &at, &h, nullptr), 0);
  ASSERT_NE(db.GetCurrentHeader(&h, nullptr), 0);
  EXPECT_EQ(h.keyFrame, 2) << "the first frame read decodes: the carried key frame";
  EXPECT_TRUE(SameTime(h.time, s.start)) << "the carry keeps its own time";
  ASSERT_EQ(db.MoveNextPosition(nullptr, nullptr), 0);
  ASSERT_NE(db.GetCurrentHeader(&h, nullptr), 0);
  EXPECT_EQ(h.keyFrame, 0);
  EXPECT_FALSE(SameTime(h.time, s.start)) << "then the volume's own frames: the ring wrapped";
}

TEST_F(Mp4DbTest, SelectorsChooseSoundAndCameras) {
  Stream s;
  s.cameras = 2;
  {
    CMP4DB db;
    db.SetStoreOptions(SmallStore());
    ASSERT_EQ(db.OpenSaveDataBase(), 1);
    for (uint64_t n = 0; n < 100; ++n) {
      ASSERT_EQ(s.Save(db, n), 1);
      if (n % 10 == 0) {  // a sound packet of camera 0 now and then
        tagSAVEPARAM a = FrameHeader(0, s.Time(n), false, 40);
        a.audio = 1;
        a.audioBits = 16;
        a.audioRate = 8000;
        std::vector<uint8_t> pcm(40, 3);
        ASSERT_EQ(db.SaveImageToDB(&a, pcm.data(), nullptr, nullptr), 1);
      }
    }
    db.CloseSaveDataBase();
  }
  CMP4DB db;
  ASSERT_EQ(db.OpenSearchDataBase(), 1);
  auto count = [&](int selector, int camera) {
    tagSAVEPARAM h{};
    SYSTEMTIME at = s.start;
    int pictures = 0, sound = 0;
    if (!db.MoveFirstPosition(selector, camera, kFirstOfMinute, &at, &h, nullptr)) return std::pair{-1, -1};
    do {
      (h.audio ? sound : pictures)++;
    } while (db.MoveNextPosition(&h, nullptr) == 0);
    return std::pair{pictures, sound};
  };
  EXPECT_EQ(count(0, 0), (std::pair{50, 0}));
  EXPECT_EQ(count(kWithSound, 0), (std::pair{50, 10}));
  EXPECT_EQ(count(kWithSound, 1), (std::pair{50, 0}));
  EXPECT_EQ(count(0, kAllCameras), (std::pair{100, 0}));

  // From camera 1 at 10:00:05 to camera 0 there, then to every camera.
  tagSAVEPARAM h{};
  SYSTEMTIME at = MakeTime(2024, 3, 10, 10, 0, 5);
  ASSERT_NE(db.MoveFirstPosition(0, 1, kAtOrAfterSecond, &at, &h, nullptr), 0);
  ASSERT_NE(db.ChangeMoveFirstPosition(0, 0, &h, nullptr), 0);
  EXPECT_EQ(h.camera, 0);
  EXPECT_TRUE(SameTime(h.time, at));
  ASSERT_NE(db.ChangeMoveFirstPosition(0, kAllCameras, &h, nullptr), 0);
  ASSERT_EQ(db.MoveNextPosition(&h, nullptr), 0);
  EXPECT_EQ(h.camera, 1) << "the walk now takes every camera";
  EXPECT_EQ(db.ChangeMoveFirstPosition(0, 33, &h, nullptr), 0);

  // LoadMinuteInfomation fills the minute map and positions in one call.
  uint8_t minutes[60];
  at = MakeTime(2024, 3, 10, 10, 0, 0);
  ASSERT_EQ(db.LoadMinuteInfomation(0, 1, &at, minutes), 1);
  EXPECT_EQ(minutes[0], 1);
  EXPECT_EQ(minutes[1], 0);
  ASSERT_EQ(db.GetCurrentHeader(&h, nullptr), 1);
  EXPECT_EQ(h.camera, 1);
  EXPECT_TRUE(SameTime(h.time, at));
}

TEST_F(Mp4DbTest, TellsItsWindowAboutVolumesAndDays) {
  std::vector<std::tuple<void*, uint32_t, uintptr_t, intptr_t>> messages;
  int window = 0;
  CMP4DB db;
  db.SetStoreOptions(SmallStore("D", 12, 128u << 10));
  db.SetNotifier([&](void* w, uint32_t m, uintptr_t wp, intptr_t lp) { messages.push_back({w, m, wp, lp}); });
  db.SetParentHwnd(&window, 0x5F5);
  db.SetMessageDayCount(&window, 0x5F6);
  ASSERT_EQ(db.OpenSaveDataBase(), 1);
  EXPECT_EQ(db.GetDayCountOfSavedData(), 0);
  Stream s;
  s.start = MakeTime(2024, 3, 10, 23, 59, 0);
  for (uint64_t n = 0; n < 2 * 5 * 120; ++n) ASSERT_EQ(s.Save(db, n), 1);
  db.CloseSaveDataBase();
  ASSERT_EQ(db.OpenSaveDataBase(), 1);
  EXPECT_EQ(db.GetDayCountOfSavedData(), 2) << "the day change made a second day";
  int count = 0, current = 0;
  ASSERT_EQ(db.GetCurrVolumeNo(&count, &current), 1);
  EXPECT_EQ(count, 11);
  SYSTEMTIME first{}, last{};
  ASSERT_EQ(db.GetFirstTimeOfDB(&first), 1);
  ASSERT_EQ(db.GetLastTimeOfDB(&last), 1);
  EXPECT_TRUE(SameTime(last, s.Time(2 * 5 * 120 - 1)));
  db.CloseSaveDataBase();
  std::vector<uintptr_t> dayCounts;
  int volumeMessages = 0;
  for (auto& [w, m, wp, lp] : messages) {
    EXPECT_EQ(w, &window);
    if (m == 0x5F6) dayCounts.push_back(wp);
    if (m == 0x5F5) {
      ++volumeMessages;
      EXPECT_EQ(wp, 11u);
      EXPECT_LT(lp, 11);
    }
  }
  EXPECT_GT(volumeMessages, 2);
  ASSERT_FALSE(dayCounts.empty());
  EXPECT_EQ(dayCounts.front(), 0u);
  EXPECT_NE(std::find(dayCounts.begin(), dayCounts.end(), 1u), dayCounts.end());
  EXPECT_EQ(dayCounts.back(), 2u);
}

TEST_F(Mp4DbTest, ABackupFolderOfCopiedVolumesOpensAsADatabase) {
  Stream s;
  const StoreOptions o = SmallStore("D", 20, 64u << 10);
  Record(s, 0, 2 * 5 * 240, o);
  // Copy volumes 3 to 5 with the day index filtered to them, as the backup
  // program does, and its folder header.
  const fs::path source = DriveDataFolder('D');
  const fs::path backup = root_ / "backup" / "MB20240310_120000";
  fs::create_directories(backup);
  for (uint32_t v : {3u, 4u, 5u}) fs::copy_file(VolumePath(source, v), VolumePath(backup, v));
  for (uint32_t day : ListDayIndexes(source)) {
    SYSTEMTIME d = DayFromKey(day);
    fs::path target = DayIndexPath(backup, d.wYear, d.wMonth, d.wDay);
    fs::copy_file(DayIndexPath(source, d.wYear, d.wMonth, d.wDay), target);
    std::vector<tagDAYINDEXENTRY> table(kDayIndexEntries);
    File f = File::OpenWrite(target);
    ASSERT_TRUE(f.ReadAt(36, table.data(), kDayIndexTableBytes));
    for (auto& e : table)
      if (e.used && (e.volume < 3 || e.volume > 5)) e = {};
    ASSERT_TRUE(f.WriteAt(36, table.data(), kDayIndexTableBytes));
  }
  Disk folder;
  folder.folder = backup;
  folder.info.marker = kRecordMarker;
  folder.info.drive = '/';
  folder.info.slots = 3;
  folder.info.newest = 2;
  ASSERT_TRUE(WriteDiskHeader(folder));

  CMP4DB db;
  ASSERT_EQ(db.OpenSearchDataBase(backup.c_str()), 1);
  EXPECT_EQ(db.GetSearchDiskCount(), 1);
  tagSAVEPARAM h{};
  SYSTEMTIME at = s.start;
  ASSERT_NE(db.MoveFirstPosition(0, kAllCameras, kFirstOfHour, &at, &h, nullptr), 0);
  auto all = Walk(db, s, true);
  ASSERT_GT(all.size(), 50u);
  for (size_t i = 1; i < all.size(); ++i) ASSERT_EQ(all[i], all[i - 1] + 1);
  auto v3 = ReadVolumeHeader(VolumePath(backup, 3));
  auto v5 = ReadVolumeHeader(VolumePath(backup, 5));
  ASSERT_TRUE(v3 && v5);
  EXPECT_GE(TimeKey(s.Time(all.front())), TimeKey(v3->firstFrame));
  EXPECT_TRUE(SameTime(s.Time(all.back()), v5->lastFrame));
  // Backward from the end runs to the first frame of the first copied volume
  // (the minute that began in a volume left behind is found only by walking).
  auto back = Walk(db, s, false);
  ASSERT_GE(back.size(), all.size());
  EXPECT_TRUE(SameTime(s.Time(back.back()), v3->firstFrame));
  for (size_t i = 1; i < back.size(); ++i) ASSERT_EQ(back[i], back[i - 1] - 1);
}

TEST_F(Mp4DbTest, AReaderInAReusedVolumeNeverGetsAFrameOfAnotherTime) {
  Stream s;
  CMP4DB writer;
  writer.SetStoreOptions(SmallStore("D", 4, 64u << 10));
  ASSERT_EQ(writer.OpenSaveDataBase(), 1);
  for (uint64_t n = 0; n < 40; ++n) ASSERT_EQ(s.Save(writer, n), 1);
  SYSTEMTIME now{};
  ASSERT_EQ(writer.GetLastTimeOfDB(&now), 1);
  writer.CloseSaveDataBase();  // everything on disk for the reader
  ASSERT_EQ(writer.OpenSaveDataBase(), 1);

  CMP4DB reader;
  ASSERT_EQ(reader.OpenSearchDataBase(), 1);
  tagSAVEPARAM h{};
  SYSTEMTIME at = s.start;
  ASSERT_NE(reader.MoveFirstPosition(0, kAllCameras, kFirstOfMinute, &at, &h, nullptr), 0);
  ASSERT_EQ(reader.MoveNextPosition(&h, nullptr), 0);
  ASSERT_EQ(s.Check(h, ReadCurrent(reader, &h)), 1u);

  // The ring wraps twice under the reader.
  for (uint64_t n = 40; n < 3000; ++n) ASSERT_EQ(s.Save(writer, n), 1);
  writer.CloseSaveDataBase();
  int result = reader.MoveNextPosition(&h, nullptr);
  if (result == 0) {
    EXPECT_EQ(s.Check(h, ReadCurrent(reader, &h)), 2u);
  }
  for (int i = 0; i < 5 && result == 0; ++i) {
    uint64_t before = *s.Check(h, ReadCurrent(reader, &h));
    result = reader.MoveNextPosition(&h, nullptr);
    if (result == 0) {
      EXPECT_EQ(s.Check(h, ReadCurrent(reader, &h)), before + 1);
    }
  }
  EXPECT_EQ(reader.MoveFirstPosition(0, kAllCameras, kFirstOfMinute, &at, &h, nullptr), 0);
}

// A reader keeps a day index open between seeks. When the ring's reuse
// empties that day, its file goes; when the day is recorded again (the clock
// set back), the file is made anew: the reader finds the new recording and
// nothing of the old one.
TEST_F(Mp4DbTest, AReaderFindsADayRecordedAgainAfterItsIndexWasRemoved) {
  const StoreOptions o = SmallStore("D", 5, 64u << 10);  // volumes 1..4 of 64 KiB
  Stream first;
  first.cameras = 3;
  Record(first, 0, 60, o);

  CMP4DB reader;
  ASSERT_EQ(reader.OpenSearchDataBase(), 1);
  tagSAVEPARAM h{};
  SYSTEMTIME at = first.start;
  ASSERT_EQ(reader.MoveFirstPosition(0, 0, kAtOrAfterSecond, &at, &h, nullptr), 1);
  EXPECT_TRUE(SameTime(h.time, first.start));

  // The next day wraps the ring until a volume the reader never opened has
  // just started; the first day is then recorded again, in that volume.
  Stream nextDay = first, again = first;
  nextDay.start = MakeTime(2024, 3, 11, 10, 0, 0);
  again.start = MakeTime(2024, 3, 10, 15, 0, 0);
  {
    CMP4DB writer;
    writer.SetStoreOptions(o);
    ASSERT_EQ(writer.OpenSaveDataBase(), 1);
    char drive = 0;
    int volume = 0, count = 0;
    for (uint64_t n = 0;; ++n) {
      ASSERT_LT(n, 20'000u);
      ASSERT_EQ(nextDay.Save(writer, n), 1);
      ASSERT_EQ(writer.GetCurrVolumeDrive(&drive, &volume, &count), 1);
      if (n > 3'000 && volume == 2) break;  // volume 3
    }
    for (uint64_t n = 0; n < 24; ++n) ASSERT_EQ(again.Save(writer, n), 1);
    ASSERT_EQ(writer.GetCurrVolumeDrive(&drive, &volume, &count), 1);
    ASSERT_EQ(volume, 2) << "the first day's second recording fits in volume 3";
    writer.CloseSaveDataBase();
  }
  EXPECT_EQ(StoreProblems(), "");
  ASSERT_TRUE(fs::exists(DriveDataFolder('D') / "20240310.tbl"));

  at = again.start;
  ASSERT_EQ(reader.MoveFirstPosition(0, 0, kAtOrAfterSecond, &at, &h, nullptr), 1);
  EXPECT_TRUE(SameTime(h.time, again.start));
  at = first.start;
  EXPECT_EQ(reader.MoveFirstPosition(0, 0, kFirstOfHour, &at, &h, nullptr), 0);
}

// A reader that looked at a volume while a minute was being recorded into
// it finds the seconds recorded there since, also once the recording has
// gone on into the next volume within the same minute (they lie past the end
// the reader last read of the volume, and the next volume was named).
TEST_F(Mp4DbTest, AReaderFindsTheSecondsRecordedSinceItLookedAfterAVolumeChange) {
  StoreOptions o = SmallStore("D", 8, 64u << 10);
  o.flushIntervalMs = 0;  // every frame published at once
  o.syncIntervalMs = 0;
  o.flushThread = false;
  Stream s;
  s.cameras = 1;
  s.stepMs = 100;
  CMP4DB writer;
  writer.SetStoreOptions(o);
  ASSERT_EQ(writer.OpenSaveDataBase(), 1);
  uint64_t n = 0;
  for (; n < 30; ++n) ASSERT_EQ(s.Save(writer, n), 1);  // 10:00:00 to 10:00:02.9
  CMP4DB reader;
  ASSERT_EQ(reader.OpenSearchDataBase(), 1);
  tagSAVEPARAM h{};
  SYSTEMTIME at = s.start;
  ASSERT_EQ(reader.MoveFirstPosition(0, 0, kAtOrAfterSecond, &at, &h, nullptr), 1);
  char drive = 0;
  int first = 0, volume = 0, count = 0;
  ASSERT_EQ(writer.GetCurrVolumeDrive(&drive, &first, &count), 1);
  for (volume = first; volume == first; ++n) {
    ASSERT_EQ(s.Save(writer, n), 1);
    ASSERT_EQ(writer.GetCurrVolumeDrive(&drive, &volume, &count), 1);
  }
  for (const uint64_t end = n + 10; n < end; ++n) ASSERT_EQ(s.Save(writer, n), 1);
  ASSERT_EQ(s.Time(n - 1).wMinute, 0) << "the volume changed within the first minute";
  at = s.Time(30);
  ASSERT_EQ(reader.MoveFirstPosition(0, 0, kAtOrAfterSecond, &at, &h, nullptr), 1);
  EXPECT_EQ(h.time.wSecond, 3);
  EXPECT_EQ(s.Check(h, ReadCurrent(reader, &h)), 30u);
  writer.CloseSaveDataBase();
}

// Frames that stop coming are written, synced and named by the writer's
// background flusher alone, also after it sat idle with nothing to do.
TEST_F(Mp4DbTest, FramesThatStopComingReachAReaderWithoutAnotherFrame) {
  using namespace std::chrono_literals;
  StoreOptions o = SmallStore();
  o.syncIntervalMs = 200;
  const Stream s;
  CMP4DB writer;
  writer.SetStoreOptions(o);
  ASSERT_EQ(writer.CheckDataBase(), 0);
  ASSERT_EQ(writer.OpenSaveDataBase(), 1);
  for (uint64_t n = 0; n < 3; ++n) {
    std::this_thread::sleep_for(300ms);  // past the flush and the sync: nothing waits
    ASSERT_EQ(s.Save(writer, n), 1);
    const auto saved = std::chrono::steady_clock::now();
    while (ReadEveryFrame(s).size() <= n && std::chrono::steady_clock::now() - saved < 5s)
      std::this_thread::sleep_for(10ms);
    EXPECT_EQ(ReadEveryFrame(s).size(), n + 1) << "frame " << n << " never reached a reader";
  }
  writer.CloseSaveDataBase();
}

// After the clock was set back, a volume change carries the minute being
// recorded, not a later one recorded before: the frames of that minute in
// the next volume are reached from its day-index slot.
TEST_F(Mp4DbTest, AVolumeChangeAfterTheClockWentBackCarriesTheMinuteBeingRecorded) {
  const StoreOptions o = SmallStore("D", 8, 64u << 10);
  Stream later;
  later.cameras = 2;
  later.start = MakeTime(2024, 3, 11, 10, 0, 0);
  Stream now = later;
  now.start = MakeTime(2024, 3, 10, 15, 0, 0);
  now.stepMs = 20;
  SYSTEMTIME lastTime{};
  {
    CMP4DB writer;
    writer.SetStoreOptions(o);
    ASSERT_EQ(writer.OpenSaveDataBase(), 1);
    for (uint64_t n = 0; n < 20; ++n) ASSERT_EQ(later.Save(writer, n), 1);
    char drive = 0;
    int first = 0, volume = 0, count = 0;
    ASSERT_EQ(writer.GetCurrVolumeDrive(&drive, &first, &count), 1);
    uint64_t n = 0;
    for (volume = first; volume == first; ++n) {
      ASSERT_LT(n, 20'000u);
      ASSERT_EQ(now.Save(writer, n), 1);
      ASSERT_EQ(writer.GetCurrVolumeDrive(&drive, &volume, &count), 1);
    }
    for (uint64_t end = n + 6; n < end; ++n) ASSERT_EQ(now.Save(writer, n), 1);
    lastTime = now.Time(n - 1);
    writer.CloseSaveDataBase();
  }
  EXPECT_EQ(StoreProblems(), "");
  CMP4DB reader;
  ASSERT_EQ(reader.OpenSearchDataBase(), 1);
  tagSAVEPARAM h{};
  SYSTEMTIME at = lastTime;
  ASSERT_EQ(reader.MoveFirstPosition(0, 0, kAtOrAfterSecond, &at, &h, nullptr), 1);
  EXPECT_EQ(h.time.wSecond, lastTime.wSecond);
}

}  // namespace
}  // namespace recstore::testing
