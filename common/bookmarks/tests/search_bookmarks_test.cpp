// The search program's bookmark file: a missing file is an empty list that
// a save creates, records are added at the end in order whatever the old
// header's marker, and a file that cannot be read is left alone.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "common/bookmarks/search_bookmarks.h"
#include "platform/win/tests/temp_root.h"

namespace dvr::bookmarks {
namespace {

namespace fs = std::filesystem;

tagBOOKMARK Record(int camera, uint16_t day) {
  tagBOOKMARK r{};
  r.time.wYear = 2026, r.time.wMonth = 3, r.time.wDay = day;
  r.camera = camera;
  r.position1 = 1, r.position2 = 100u * static_cast<uint32_t>(camera);
  return r;
}

TEST(SearchBookmarks, AddsAtTheEndOfWhatTheFileHolds) {
  TempRoot root;
  const fs::path folder = root.path() / "disk";
  fs::create_directories(folder);
  CBookmarkFile file;
  ASSERT_TRUE(file.Load(folder));  // no file: an empty list
  EXPECT_TRUE(file.records().empty());
  file.Add(Record(1, 27));
  ASSERT_TRUE(file.Save());

  // An old day and another marker are kept: no date filter, no marker test.
  std::fstream patch(folder / kBookmarkFileName, std::ios::binary | std::ios::in | std::ios::out);
  patch.write("\x07\x00\x00\x00", 4);
  patch.close();
  CBookmarkFile again;
  ASSERT_TRUE(again.Load(folder));
  ASSERT_EQ(again.records().size(), 1u);
  again.Add(Record(5, 1));
  ASSERT_TRUE(again.Save());
  const BookmarkRead read = ReadBookmarkFile(folder / kBookmarkFileName);
  EXPECT_EQ(read.marker, kBookmarkMarker);  // written anew
  ASSERT_EQ(read.records.size(), 2u);
  EXPECT_EQ(read.records[0].camera, 1);
  EXPECT_EQ(read.records[1].camera, 5);
  EXPECT_EQ(read.records[1].position2, 500u);
}

TEST(SearchBookmarks, AFileThatCannotBeReadIsNotOverwritten) {
  TempRoot root;
  const fs::path folder = root.path() / "disk";
  fs::create_directories(folder);
  std::ofstream(folder / kBookmarkFileName, std::ios::binary) << "abc";  // shorter than its header
  CBookmarkFile file;
  EXPECT_FALSE(file.Load(folder));
  file.Add(Record(2, 28));
  EXPECT_FALSE(file.Save());
  std::ifstream in(folder / kBookmarkFileName, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "abc");
  EXPECT_FALSE(CBookmarkFile().Save());  // nothing loaded
}

}  // namespace
}  // namespace dvr::bookmarks
