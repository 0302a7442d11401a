// A bookmark added from the search program: to a missing file, to a file
// of two records, and to a file whose header claims more records than it
// holds (only those it holds are kept, and the count is written anew).
#include <gtest/gtest.h>

#include <fstream>

#include "common/bookmarks/search_bookmarks.h"
#include "platform/win/tests/temp_root.h"

namespace sifter::app {
namespace {

namespace fs = std::filesystem;
using dvr::bookmarks::tagBOOKMARK;

tagBOOKMARK Record(int camera) {
  tagBOOKMARK r{};
  r.time = win::MakeSystemTime(2026, 3, 28, 23, 57, camera);
  r.camera = camera;
  r.position1 = 3;
  r.position2 = 1000u + static_cast<uint32_t>(camera);
  return r;
}

void WriteFile(const fs::path& file, uint32_t claimed, int held) {
  std::ofstream out(file, std::ios::binary);
  const uint32_t header[2] = {dvr::bookmarks::kBookmarkMarker, claimed};
  out.write(reinterpret_cast<const char*>(header), sizeof header);
  for (int i = 0; i < held; ++i) {
    const tagBOOKMARK r = Record(10 + i);
    out.write(reinterpret_cast<const char*>(&r), sizeof r);
  }
}

TEST(BookmarkAdd, TheNewRecordFollowsWhatTheFileHolds) {
  struct Case {
    const char* what;
    int claimed, held;  // claimed < 0: no file
  } cases[] = {{"a missing file", -1, 0}, {"two records", 2, 2}, {"a header claiming nine", 9, 2}};
  for (const Case& c : cases) {
    TempRoot root;
    const fs::path folder = root.path() / "M4DATA";
    fs::create_directories(folder);
    const fs::path file = folder / dvr::bookmarks::kBookmarkFileName;
    if (c.claimed >= 0) WriteFile(file, static_cast<uint32_t>(c.claimed), c.held);
    dvr::bookmarks::CBookmarkFile bookmarks;
    ASSERT_TRUE(bookmarks.Load(folder)) << c.what;
    bookmarks.Add(Record(4));
    ASSERT_TRUE(bookmarks.Save()) << c.what;

    const dvr::bookmarks::BookmarkRead read = dvr::bookmarks::ReadBookmarkFile(file);
    ASSERT_EQ(read.records.size(), static_cast<size_t>(c.held + 1)) << c.what;
    EXPECT_EQ(fs::file_size(file), 8u + 32u * static_cast<size_t>(c.held + 1)) << c.what;
    for (int i = 0; i < c.held; ++i) EXPECT_EQ(read.records[size_t(i)].camera, 10 + i) << c.what;
    EXPECT_EQ(read.records.back().camera, 4) << c.what;
    EXPECT_EQ(read.records.back().position2, 1004u) << c.what;
  }
}

}  // namespace
}  // namespace sifter::app
