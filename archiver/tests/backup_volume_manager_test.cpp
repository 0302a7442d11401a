// Whole-volume copies of a real recording (recorded_target.h).

#include "archiver/backup_volume_manager.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "platform/codecs/vidpack.h"
#include "platform/recstore/disk_files.h"
#include "platform/recstore/mp4db.h"
#include "platform/recstore/time_util.h"
#include "platform/win/paths.h"
#include "archiver/tests/recorded_target.h"

namespace archiver {
namespace {

namespace fs = std::filesystem;
using recstore::tagDAYINDEXENTRY;

std::vector<uint8_t> Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

template <typename T>
void Put(std::vector<uint8_t>& bytes, size_t at, T value) {
  std::memcpy(bytes.data() + at, &value, sizeof value);
}

SYSTEMTIME FirstOf(const std::string& volume) {
  SYSTEMTIME first{};
  CBackupVolumeManager::ReadVolumeTimes(win::ToNativePath(volume), &first, nullptr);
  return first;
}

SYSTEMTIME LastOf(const std::string& volume) {
  SYSTEMTIME last{};
  CBackupVolumeManager::ReadVolumeTimes(win::ToNativePath(volume), nullptr, &last);
  return last;
}

uint32_t NumberOf(const std::string& volume) {
  return recstore::VolumeNumberFromPath(volume).value_or(0);
}

SYSTEMTIME Plus(SYSTEMTIME t, int seconds) {
  return win::SystemTimeFromTimeT(*win::TimeTFromSystemTime(t) + seconds);
}

class VolumeManagerTest : public testing::RecordedTargetTest {
 protected:
  void SetUp() override {
    testing::RecordedTargetTest::SetUp();
    if (HasFatalFailure()) return;
    manager_.SetMinFreeSpace(0);
    manager_.SetLogHandler([this](const std::string& text, int flag) {
      if (flag == 0) rows_.push_back(text);
      if (onRow_) onRow_(text);
    });
    all_ = Collect(SYSTEMTIME{}, End());
    ASSERT_GE(all_.size(), 8u);
  }
  static SYSTEMTIME End() { return {2026, 3, 0, 29, 1, 0, 0, 0}; }
  std::vector<std::string> Collect(SYSTEMTIME from, SYSTEMTIME to, int* dayCount = nullptr) {
    std::vector<std::string> volumes, days;
    const int count = manager_.CollectVolumes(from, to, "", volumes, days);
    if (dayCount) *dayCount = count;
    EXPECT_EQ(count, int(days.size()));
    return volumes;
  }
  CBackupVolumeManager manager_;
  std::vector<std::string> rows_;
  std::function<void(const std::string&)> onRow_;
  std::vector<std::string> all_;
};

TEST_F(VolumeManagerTest, CollectVolumesFromAResumePosition) {
  int days = 0;
  Collect(SYSTEMTIME{}, End(), &days);
  EXPECT_EQ(days, 2);  // 28 and 29 March, each once though many volumes share them
  // Volume 0 holds nothing (no valid time) and is never listed.
  EXPECT_EQ(NumberOf(all_.front()), 1u);
  for (size_t i = 1; i < all_.size(); ++i) EXPECT_EQ(NumberOf(all_[i]), NumberOf(all_[i - 1]) + 1);

  const SYSTEMTIME finished = LastOf(all_[0]);
  EXPECT_EQ(Collect(finished, End()).front(), all_[1]);
  EXPECT_EQ(Collect(Plus(finished, -1), End()).front(), all_[0]);
  // Listed volumes, then one that starts after the end: the list ends there.
  size_t later = 1;
  while (later < all_.size() &&
         recstore::TimeKey(FirstOf(all_[later])) / 1000 == recstore::TimeKey(FirstOf(all_[0])) / 1000)
    ++later;
  ASSERT_LT(later, all_.size());
  EXPECT_EQ(Collect(SYSTEMTIME{}, Plus(FirstOf(all_[later]), -1)),
            std::vector<std::string>(all_.begin(), all_.begin() + long(later)));
}

TEST_F(VolumeManagerTest, FiveVolumesStoppedAfterThree) {
  // Five volumes from the first one of 29 March.
  size_t from = 0;
  while (from < all_.size() && FirstOf(all_[from]).wDay != 29) ++from;
  ASSERT_LE(from + 5, all_.size());
  const std::vector<std::string> group(all_.begin() + long(from), all_.begin() + long(from) + 5);
  int files = 0;
  onRow_ = [&](const std::string& text) {
    if (text.rfind("M4DATA", 0) == 0 && ++files == 3) manager_.stop = 1;
  };
  const fs::path folder = target_ / "MB20261219_120000";
  ASSERT_EQ(manager_.CopyVolumes(group, folder.string(), 0, nullptr), kVolumesCopied);

  std::vector<uint8_t> info(72, 0);
  Put<uint16_t>(info, 0, 0x0202);
  Put<uint32_t>(info, 40, 5);
  Put<uint32_t>(info, 44, 0);
  Put<uint32_t>(info, 48, 2);
  EXPECT_EQ(Bytes(folder / "DVR_VOLUME_INFO.DAT"), info);
  std::vector<uint8_t> list = info;
  for (uint32_t i = 0; i < 5; ++i) {
    std::vector<uint8_t> item(264, 0);
    Put<uint32_t>(item, 0, i);
    Put<uint32_t>(item, 4, NumberOf(group[i]));
    const std::string name = recstore::VolumeFileName(NumberOf(group[i]));
    std::memcpy(item.data() + 8, name.data(), name.size());
    list.insert(list.end(), item.begin(), item.end());
  }
  EXPECT_EQ(Bytes(folder / "volumelist.lst"), list);
  EXPECT_TRUE(fs::exists(folder / fs::path(group[2]).filename()) ||
              fs::exists(folder / recstore::VolumeFileName(NumberOf(group[2]))));
  EXPECT_FALSE(fs::exists(folder / recstore::VolumeFileName(NumberOf(group[3]))));
  EXPECT_EQ(manager_.lastCopied.wSecond, LastOf(group[2]).wSecond);

  // The day index keeps the copied volumes' entries, as the source has them,
  // and the 61st entry of every hour as it was; a minute that begins in a
  // volume not copied points where it goes on in a copied one.
  const std::set<uint32_t> copied = {NumberOf(group[0]), NumberOf(group[1]), NumberOf(group[2])};
  const std::vector<uint8_t> source =
      Bytes(win::ToNativePath(group[0]).parent_path() / "20260329.tbl");
  const std::vector<uint8_t> filtered = Bytes(folder / "20260329.tbl");
  ASSERT_EQ(filtered.size(), source.size());
  int kept = 0, moved = 0;
  for (int entry = 0; entry < recstore::kDayIndexEntries; ++entry) {
    tagDAYINDEXENTRY in{}, out{};
    std::memcpy(&in, source.data() + recstore::DayIndexOffset(entry), sizeof in);
    std::memcpy(&out, filtered.data() + recstore::DayIndexOffset(entry), sizeof out);
    const bool lastOfHour = entry % recstore::kSlotsPerHour == 60;
    if (lastOfHour || (in.used && copied.count(in.volume))) {
      ASSERT_EQ(std::memcmp(&in, &out, sizeof in), 0) << entry;
      kept += in.used && !lastOfHour;
    } else if (out.used) {
      ASSERT_TRUE(copied.count(out.volume)) << entry;
      ASSERT_EQ(out.value, in.value) << entry;
      ++moved;
    }
  }
  EXPECT_GT(kept + moved, 0);

  // The folder opens as a database; from the first minute it holds, every
  // camera decodes from the key frame its first picture needs (the one the
  // walk meets first, or the one the reader fetches for it, as a player does).
  recstore::CMP4DB backup;
  ASSERT_NE(backup.OpenSearchDataBase(folder.c_str()), 0);
  recstore::tagSAVEPARAM h{};
  recstore::tagTEXT_HEADER t{};
  const SYSTEMTIME midnight{2026, 3, 0, 29, 0, 0, 0, 0};
  ASSERT_NE(backup.MoveFirstPosition(0, recstore::kAllCameras, recstore::kFirstOfDay, &midnight, &h, &t), 0);
  std::map<int, CVidpackDll> decoders;
  std::map<int, int> pictures, decoded;
  std::vector<uint8_t> data(1 << 20), rgb(352 * 240 * 3);
  char text[16];
  do {
    ASSERT_NE(backup.GetCurrentData(data.data(), uint32_t(data.size()), text, sizeof text, nullptr), 0);
    if (!decoders.count(h.camera)) {
      ASSERT_EQ(decoders[h.camera].MPEG4DecodeInit(352, 240, 1, 0, 0), 1);
      recstore::tagSAVEPARAM key{};
      ASSERT_NE(backup.GetCurrentIFrameHeader(&key, &t), 0) << "camera " << int(h.camera);
      if (h.keyFrame == 0) {
        std::vector<uint8_t> keyData(key.dataLength);
        ASSERT_NE(backup.GetCurrentIFrameData(keyData.data(), key.dataLength, text, sizeof text, nullptr), 0);
        ASSERT_EQ(decoders[h.camera].MPEG4Decode(keyData.data(), rgb.data(), 352, 240,
                                                 int(key.dataLength), 0, 1), 1);
      }
    }
    ++pictures[h.camera];
    decoded[h.camera] += decoders[h.camera].MPEG4Decode(data.data(), rgb.data(), 352, 240,
                                                        int(h.dataLength), 0, 1) == 1;
  } while (backup.MoveNextPosition(&h, &t) == recstore::kMoved);
  EXPECT_GE(pictures.size(), 3u);  // camera 3 is cut for part of these minutes
  EXPECT_EQ(decoded, pictures);
  EXPECT_GT(pictures[0], 20);
}

TEST_F(VolumeManagerTest, DayLeftEmptyOrReadingShortIsRemoved) {
  const fs::path source = win::ToNativePath(all_.back()).parent_path();
  const fs::path folder = target_ / "days";
  fs::create_directories(folder);
  // A stray short file in the target of a day the source lacks.
  std::ofstream(folder / "20260327.tbl") << "short";
  // The volumes that begin on the 29th: no minute of the 28th goes on in them.
  std::vector<uint32_t> copied;
  for (const std::string& v : all_)
    if (FirstOf(v).wDay == 29) copied.push_back(NumberOf(v));
  ASSERT_FALSE(copied.empty());
  CBackupVolumeManager::FilterDayIndex({2026, 3, 0, 27, 12, 0, 0, 0}, {2026, 3, 0, 29, 0, 1, 0, 0},
                                       source, folder, copied);
  EXPECT_FALSE(fs::exists(folder / "20260327.tbl"));
  EXPECT_FALSE(fs::exists(folder / "20260328.tbl"));
  EXPECT_TRUE(fs::exists(folder / "20260329.tbl"));
}

// A target short of space: without a job (or leave to free) it is full at
// once; a handler that frees nothing is asked once, not for ever.
TEST_F(VolumeManagerTest, TargetShortOfSpace) {
  manager_.SetMinFreeSpace(UINT32_MAX);
  int asked = 0;
  manager_.SetDiskFullHandler([&](const std::string& base, const std::string&) {
    EXPECT_EQ(base, "/backups");
    ++asked;
    return 1;
  });
  tagBACKUP_SCHEDULE job;
  job.root = "/backups";
  const std::vector<std::string> two(all_.begin(), all_.begin() + 2);
  const fs::path folder = target_ / "AB20261219_000000";
  EXPECT_EQ(manager_.CopyVolumes(two, folder.string(), 0, &job), kVolumesTargetFull);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(manager_.CopyVolumes(two, folder.string(), 1, &job), kVolumesTargetFull);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_FALSE(fs::exists(folder / "DVR_VOLUME_INFO.DAT"));  // nothing copied, nothing written
}

TEST_F(VolumeManagerTest, CopyFailureIsReportedAfterWhatWasCopied) {
  std::vector<std::string> group(all_.begin(), all_.begin() + 1);
  group.push_back("D:\\M4DATA\\M4DATA99999.DAT");
  const fs::path folder = target_ / "MB1";
  EXPECT_EQ(manager_.CopyVolumes(group, folder.string(), 0, nullptr), kVolumesFailed);
  EXPECT_TRUE(fs::exists(folder / "DVR_VOLUME_INFO.DAT"));
  ASSERT_GE(rows_.size(), 2u);
  EXPECT_NE(std::find_if(rows_.begin(), rows_.end(),
                         [](const std::string& r) { return r.find("M4DATA99999.DAT Error =") != std::string::npos; }),
            rows_.end());
}

TEST(VolumeManagerSpace, FreeSpaceMustBeAboveTheReserve) {
  const fs::path tmp = fs::temp_directory_path();
  EXPECT_TRUE(CBackupVolumeManager::HasFreeSpace(tmp, 0));
  EXPECT_TRUE(CBackupVolumeManager::HasFreeSpace(tmp / "not" / "yet", 0));
  EXPECT_FALSE(CBackupVolumeManager::HasFreeSpace(tmp, UINT64_MAX >> 10));
}

}  // namespace
}  // namespace archiver
