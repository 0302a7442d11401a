// The bookmark file: a written file matches a hand-made one byte for byte;
// a header claiming more records than the file holds gives those present; a
// file of another letter case is found and replaced, never doubled; a failed
// write leaves the old file.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "common/bookmarks/bookmark_file.h"
#include "platform/win/tests/temp_root.h"

namespace dvr::bookmarks {
namespace {

namespace fs = std::filesystem;

std::vector<unsigned char> Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so it is closed when the statement ends and the bytes can be read
// back at once.
void Put(const fs::path& file, const std::vector<unsigned char>& bytes) {
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// The fixed fields equal those spelt out in kTwoRecords, so a test varies only the camera and the
// position. Starting from a zeroed record leaves no field undefined in the byte comparison.
tagBOOKMARK Record(int camera, uint32_t position) {
  tagBOOKMARK r{};
  r.time.wYear = 2026, r.time.wMonth = 3, r.time.wDayOfWeek = 6, r.time.wDay = 28;
  r.time.wHour = 23, r.time.wMinute = 59, r.time.wSecond = 1, r.time.wMilliseconds = 250;
  r.camera = camera;
  r.disk = 0;
  r.position1 = 7;
  r.position2 = position;
  return r;
}

// Two records as the format spells them, written out by hand.
const std::vector<unsigned char> kTwoRecords = {
    0x02, 0x02, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,  // marker 514, count 2
    0xEA, 0x07, 0x03, 0x00, 0x06, 0x00, 0x1C, 0x00,  // 2026, March, Saturday, 28th
    0x17, 0x00, 0x3B, 0x00, 0x01, 0x00, 0xFA, 0x00,  // 23:59:01.250
    0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // camera 2, disk 0
    0x07, 0x00, 0x00, 0x00, 0x78, 0x56, 0x34, 0x12,  // volume 7, position 0x12345678
    0xEA, 0x07, 0x03, 0x00, 0x06, 0x00, 0x1C, 0x00,
    0x17, 0x00, 0x3B, 0x00, 0x01, 0x00, 0xFA, 0x00,
    0x1F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // camera 31
    0x07, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00,  // position 4096
};

// Comparing with hand-made bytes catches a mistake that writing and reading share, which a round
// trip alone would miss.
TEST(BookmarkFile, WrittenFileMatchesTheFormatByteForByte) {
  TempRoot root("bookmarks");
  const fs::path file = root.path() / kBookmarkFileName;
  ASSERT_TRUE(WriteBookmarkFile(file, {Record(2, 0x12345678), Record(31, 4096)}));
  EXPECT_EQ(Bytes(file), kTwoRecords);
  // The rename must have used up the temporary file.
  EXPECT_FALSE(fs::exists(root.path() / "bookmark.dat.part"));

  const BookmarkRead read = ReadBookmarkFile(file);
  EXPECT_EQ(read.status, ReadStatus::kRead);
  EXPECT_EQ(read.marker, kBookmarkMarker);
  ASSERT_EQ(read.records.size(), 2u);
  EXPECT_EQ(read.records[0].position2, 0x12345678u);
  EXPECT_EQ(read.records[1].camera, 31);
  EXPECT_EQ(read.records[0].time.wMilliseconds, 250);

  // An empty list replaces the 72-byte file with the bare 8-byte header, so nothing of the old
  // records may remain.
  ASSERT_TRUE(WriteBookmarkFile(file, {}));
  EXPECT_EQ(Bytes(file), (std::vector<unsigned char>{0x02, 0x02, 0, 0, 0, 0, 0, 0}));
}

TEST(BookmarkFile, ReadsTheRecordsPresentAndNoMore) {
  TempRoot root("bookmarks");
  const fs::path file = root.path() / kBookmarkFileName;
  struct Case {
    const char* what;
    uint32_t claimed;
    size_t recordsWritten, extraBytes;
    size_t expected;
  };
  // Each case sets the header's count against the records really there; the smaller one must win.
  // In the second, 8 + 3 * 32 + 16 = 120 bytes still hold only 3 whole records. The huge count
  // must end after one record.
  const Case cases[] = {
      {"five claimed, three present", 5, 3, 0, 3},
      {"three present and half a fourth", 5, 3, 16, 3},
      {"two claimed, three present", 2, 3, 0, 2},
      {"a huge count", 0xFFFFFFFFu, 1, 0, 1},
      {"no records", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> bytes(kTwoRecords.begin(), kTwoRecords.begin() + 8);
    // The count goes into bytes 4 to 7, lowest byte first, over the 2 copied from the sample
    // header.
    bytes[4] = static_cast<unsigned char>(c.claimed), bytes[5] = static_cast<unsigned char>(c.claimed >> 8);
    bytes[6] = static_cast<unsigned char>(c.claimed >> 16), bytes[7] = static_cast<unsigned char>(c.claimed >> 24);
    // Bytes 8 to 39 of the sample are its first record, repeated as often as the case asks.
    for (size_t i = 0; i < c.recordsWritten; ++i) bytes.insert(bytes.end(), kTwoRecords.begin() + 8, kTwoRecords.begin() + 40);
    bytes.insert(bytes.end(), c.extraBytes, 0xAB);
    Put(file, bytes);
    const BookmarkRead read = ReadBookmarkFile(file);
    EXPECT_EQ(read.status, ReadStatus::kRead) << c.what;
    // The header's count is handed on as found, even where fewer records were read.
    EXPECT_EQ(read.claimed, c.claimed) << c.what;
    EXPECT_EQ(read.records.size(), c.expected) << c.what;
  }
  Put(file, {0x02, 0x02, 0x00});  // shorter than the header
  // Too short and absent must stay distinct: CBookmarkFile refuses to save over the first but
  // creates the second.
  EXPECT_EQ(ReadBookmarkFile(file).status, ReadStatus::kUnreadable);
  EXPECT_EQ(ReadBookmarkFile(root.path() / "none.dat").status, ReadStatus::kMissing);
}

TEST(BookmarkFile, AnotherSpellingIsFoundAndReplacedNotDoubled) {
  TempRoot root("bookmarks");
  // With the folder still empty, the lookup falls back to the standard spelling.
  EXPECT_EQ(BookmarkPath(root.path()), root.path() / "bookmark.dat");
  Put(root.path() / "BookMark.dat", kTwoRecords);
  const fs::path found = BookmarkPath(root.path());
  EXPECT_EQ(found.filename(), "BookMark.dat");
  EXPECT_EQ(ReadBookmarkFile(found).records.size(), 2u);
  // Writing to the path that was found keeps its spelling. On a file system that tells letter case
  // apart, writing to the standard name would leave two files, which the count below would show.
  ASSERT_TRUE(WriteBookmarkFile(found, {Record(1, 1)}));
  int files = 0;
  for (const auto& entry : fs::directory_iterator(root.path())) files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1);
  // One record, not two or three: the new list replaced the old one and was not appended to it.
  EXPECT_EQ(ReadBookmarkFile(BookmarkPath(root.path())).records.size(), 1u);
}

TEST(BookmarkFile, AFailedWriteLeavesTheOldFile) {
  TempRoot root("bookmarks");
  const fs::path file = root.path() / kBookmarkFileName;
  Put(file, kTwoRecords);
  // A directory cannot be opened for writing, so the write fails before the real file is touched,
  // whatever rights the test runs with.
  fs::create_directory(root.path() / "bookmark.dat.part");  // the temporary file cannot be made
  EXPECT_FALSE(WriteBookmarkFile(file, {}));
  EXPECT_EQ(Bytes(file), kTwoRecords);
  // The folder is not created on the way, so a missing one is a plain failure.
  EXPECT_FALSE(WriteBookmarkFile(root.path() / "missing" / kBookmarkFileName, {}));
}

}  // namespace
}  // namespace dvr::bookmarks
