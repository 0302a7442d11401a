// The bookmarks of a database of several disks, over a fake engine whose
// disks are folders: a record older than its disk's first day is not listed
// and is gone after a save; a disk whose first day is unknown keeps its
// records; a file that did not load is never rewritten; the adder counts
// the records present, refuses a duplicate and a camera outside 0..31, and
// leaves a file it cannot read alone.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "common/bookmarks/bookmark_file.h"
#include "platform/win/tests/temp_root.h"
#include "replay/bookmark_list.h"
#include "replay/tests/replay_fixture.h"

namespace replay {
namespace {

namespace bm = dvr::bookmarks;
namespace fs = std::filesystem;
using testing::FakeEngine;

win::SYSTEMTIME Day(int day, int hour = 0) {
  win::SYSTEMTIME t{};
  t.wYear = 2026, t.wMonth = 3, t.wDay = static_cast<uint16_t>(day), t.wHour = static_cast<uint16_t>(hour);
  return t;
}

tagBOOKMARK Mark(int day, int camera, uint32_t position, int disk = 0) {
  tagBOOKMARK r{};
  r.time = Day(day, 12);
  r.camera = camera;
  r.disk = disk;
  r.position1 = 1;
  r.position2 = position;
  return r;
}

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class BookmarkList : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.OpenDatabase({});
    for (int i = 0; i < 3; ++i) {
      engine.diskFolders.push_back(root.path() / ("disk" + std::to_string(i)));
      fs::create_directories(engine.diskFolders.back());
    }
    engine.firstDays = {Day(27), std::nullopt, Day(28)};
  }
  fs::path File(int disk) const { return engine.diskFolders[static_cast<size_t>(disk)] / bm::kBookmarkFileName; }
  TempRoot root{"bookmark-list"};
  FakeEngine engine;
};

TEST_F(BookmarkList, OldRecordsAreDroppedAndAFileThatDidNotLoadIsLeftAlone) {
  // Disk 0: one record before its first day. Disk 1: first day unknown, and
  // a record that names disk 5. Disk 2: a foreign file.
  ASSERT_TRUE(bm::WriteBookmarkFile(File(0), {Mark(26, 0, 10), Mark(28, 1, 11), Mark(27, 2, 12)}));
  ASSERT_TRUE(bm::WriteBookmarkFile(File(1), {Mark(1, 3, 20, 5)}));
  std::ofstream(File(2), std::ios::binary) << std::string("\x01\x02\x00\x00\x01\x00\x00\x00", 8) << std::string(32, 'x');
  const std::string foreign = Bytes(File(2));

  CBookmarkList list;
  list.Load(engine);
  ASSERT_EQ(list.records().size(), 3u);
  EXPECT_EQ(list.records()[0].position2, 11u);
  EXPECT_EQ(list.records()[1].position2, 12u);  // the first day itself is kept
  EXPECT_EQ(list.records()[2].position2, 20u);  // no threshold: kept
  EXPECT_EQ(list.records()[2].disk, 1);         // the folder's index, not the file's

  // Delete the first record listed and save.
  std::vector<tagBOOKMARK> rest(list.records().begin() + 1, list.records().end());
  list.SetRecords(rest);
  ASSERT_TRUE(list.Save(engine));
  const bm::BookmarkRead disk0 = bm::ReadBookmarkFile(File(0));
  ASSERT_EQ(disk0.records.size(), 1u);  // the old record is gone too
  EXPECT_EQ(disk0.records[0].position2, 12u);
  const bm::BookmarkRead disk1 = bm::ReadBookmarkFile(File(1));
  ASSERT_EQ(disk1.records.size(), 1u);
  EXPECT_EQ(disk1.records[0].disk, 1);
  EXPECT_EQ(Bytes(File(2)), foreign);

  // Everything deleted: the files that loaded keep their header alone.
  list.SetRecords({});
  ASSERT_TRUE(list.Save(engine));
  EXPECT_EQ(Bytes(File(0)), std::string("\x02\x02\x00\x00\x00\x00\x00\x00", 8));
  EXPECT_EQ(Bytes(File(2)), foreign);
}

TEST_F(BookmarkList, NothingWithoutADatabase) {
  ASSERT_TRUE(bm::WriteBookmarkFile(File(0), {Mark(28, 1, 11)}));
  engine.CloseDatabase();
  CBookmarkList list;
  list.Load(engine);
  EXPECT_TRUE(list.records().empty());
  EXPECT_FALSE(list.Save(engine));
  recstore::tagSAVEPARAM header = testing::Header(1, 12, 0, 0);
  EXPECT_EQ(AddBookmark(engine, header, {0, 1, 99}), AddResult::kNotOpen);
  EXPECT_EQ(bm::ReadBookmarkFile(File(0)).records.size(), 1u);
}

TEST_F(BookmarkList, TheAdderCountsWhatItReadAndRefusesDuplicates) {
  // A header claiming 5 records over 2 present.
  ASSERT_TRUE(bm::WriteBookmarkFile(File(0), {Mark(28, 0, 1), Mark(28, 1, 2)}));
  {
    std::fstream file(File(0), std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(4);
    file.put(5);
  }
  recstore::tagSAVEPARAM header = testing::Header(3, 23, 59, 1, 250);
  EXPECT_EQ(AddBookmark(engine, header, {0, 1, 3}), AddResult::kAdded);
  bm::BookmarkRead read = bm::ReadBookmarkFile(File(0));
  EXPECT_EQ(read.claimed, 3u);
  ASSERT_EQ(read.records.size(), 3u);
  EXPECT_EQ(read.records[2].camera, 3);
  EXPECT_EQ(read.records[2].position2, 3u);
  EXPECT_EQ(read.records[2].time.wMilliseconds, 250);

  EXPECT_EQ(AddBookmark(engine, header, {0, 1, 3}), AddResult::kDuplicate);
  EXPECT_EQ(AddBookmark(engine, testing::Header(0, 1, 1, 1), {0, 1, 2}), AddResult::kDuplicate);
  recstore::tagSAVEPARAM bad = header;
  bad.marker = 0;
  EXPECT_EQ(AddBookmark(engine, bad, {0, 1, 4}), AddResult::kNoFrame);
  bad = header;
  bad.camera = 32;
  EXPECT_EQ(AddBookmark(engine, bad, {0, 1, 4}), AddResult::kNoFrame);
  EXPECT_EQ(AddBookmark(engine, header, {7, 1, 4}), AddResult::kFailed);  // no disk 7
  EXPECT_EQ(bm::ReadBookmarkFile(File(0)).records.size(), 3u);

  // A missing file starts empty; one too short to read is left alone.
  EXPECT_EQ(AddBookmark(engine, header, {1, 1, 4}), AddResult::kAdded);
  EXPECT_EQ(bm::ReadBookmarkFile(File(1)).records.size(), 1u);
  std::ofstream(File(2), std::ios::binary) << "abc";
  EXPECT_EQ(AddBookmark(engine, header, {2, 1, 4}), AddResult::kFailed);
  EXPECT_EQ(Bytes(File(2)), "abc");
}

}  // namespace
}  // namespace replay
