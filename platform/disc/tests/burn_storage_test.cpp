// The staging of entries in the disc tree: shared CD folders, replacing
// files, whole folder trees with their empty folders, the staging names, and
// sources that cannot be read.
#include "platform/disc/burn_storage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "platform/disc/tests/disc_test_support.h"
#include "platform/win/tests/temp_root.h"

namespace disc {
namespace {

using disc::testing::WriteFile;
namespace fs = std::filesystem;

class BurnStorageTest : public win::testing::TempRootTest {
 protected:
  // The storage has no tree to add to until Create succeeds, so a failure here ends the test
  // early.
  void SetUp() override { ASSERT_TRUE(storage_.Create()); }
  // path -> "dir" or "size source-name"
  std::map<std::string, std::string> Tree() const {
    // The map sorts by path, which makes the comparison independent of the order in which List
    // returns the elements.
    std::map<std::string, std::string> tree;
    for (const DiscTree::Element& e : storage_.GetRoot()->List())
      tree[e.path] = e.folder ? "dir" : std::to_string(e.size) + " " + e.source.filename().string();
    return tree;
  }
  // Passes the source as folder and name separately and keeps the same name on the disc.
  bool AddFile(const fs::path& file, const std::string& cdFolder) {
    const std::string name = file.filename().string();
    return storage_.AddFile(file.parent_path().string(), name, cdFolder, name);
  }
  // The last argument has bit 0 set, so the contents of subfolders are staged too.
  bool AddFolder(const fs::path& folder, const std::string& cdFolder) {
    return storage_.AddFolder(folder.string(), cdFolder, folder.filename().string(), 1);
  }
  CBurnStorage storage_;
};

TEST_F(BurnStorageTest, EntriesShareTheCdFolderAndALaterFileReplaces) {
  WriteFile(root_ / "one/same.dat", "first");
  WriteFile(root_ / "two/same.dat", "second!");
  WriteFile(root_ / "tree/a.dat", "aa");
  WriteFile(root_ / "tree/sub/b.dat", "bbb");
  fs::create_directories(root_ / "tree/sub/empty");
  ASSERT_TRUE(AddFile(root_ / "one/same.dat", "A\\B"));
  // One backslash at either end is dropped, so this lands in the same A/B as the two files and
  // creates no second folder.
  ASSERT_TRUE(AddFolder(root_ / "tree", "\\A\\B\\"));
  // The sizes tell the two files apart: "first" has 5 bytes and "second!" has 7, so the 7 expected
  // below means that the later one won.
  ASSERT_TRUE(AddFile(root_ / "two/same.dat", "A\\B"));
  const std::map<std::string, std::string> expected = {
      {"A", "dir"},
      {"A/B", "dir"},
      {"A/B/same.dat", "7 same.dat"},
      {"A/B/tree", "dir"},
      {"A/B/tree/a.dat", "2 a.dat"},
      {"A/B/tree/sub", "dir"},
      {"A/B/tree/sub/b.dat", "3 b.dat"},
      {"A/B/tree/sub/empty", "dir"},
  };
  EXPECT_EQ(Tree(), expected);
  // The file points at the later source.
  fs::path source;
  // Both sources are called same.dat and the map shows only that name, so the full source path is
  // looked up separately.
  for (const DiscTree::Element& e : storage_.GetRoot()->List())
    if (e.path == "A/B/same.dat") source = e.source;
  EXPECT_EQ(source, root_ / "two/same.dat");
}

TEST_F(BurnStorageTest, AnEmptyCdFolderIsTheRootAndAnEmptyFolderStays) {
  fs::create_directories(root_ / "nothing");
  WriteFile(root_ / "top.dat", "t");
  ASSERT_TRUE(AddFolder(root_ / "nothing", ""));
  ASSERT_TRUE(AddFile(root_ / "top.dat", ""));
  const std::map<std::string, std::string> expected = {{"nothing", "dir"},
                                                       {"top.dat", "1 top.dat"}};
  EXPECT_EQ(Tree(), expected);
}

// The entry itself has a valid name, so only the nested name decides. The extension counts towards
// the length: 28 digits and .dat make 32 characters and are refused. The colon passes because
// staging uses the more lenient of the two name checks.
TEST_F(BurnStorageTest, NamesInsideAFolder) {
  const struct {
    const char* what;
    const char* nested;  // a path inside the entry folder
    bool folder;
    bool staged;
  } cases[] = {
      {"colon in a file name passes", "a:b.dat", false, true},
      {"31-character subfolder", "0123456789012345678901234567890", true, true},
      {"32-character subfolder", "0123456789012345678901234567890X", true, false},
      {"semicolon in a deep file", "sub/x;y.dat", false, false},
      {"32-character file", "0123456789012345678901234567.dat", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path entry = root_ / "case" / c.what / "entry";
    if (c.folder)
      fs::create_directories(entry / c.nested);
    else
      WriteFile(entry / c.nested, "x");
    // Each case gets a fresh storage, so whatever a refused folder left behind cannot affect the
    // next one.
    CBurnStorage storage;
    ASSERT_TRUE(storage.Create());
    EXPECT_EQ(storage.AddFolder(entry.string(), "X", "entry", 1), c.staged);
  }
}

// Without the bit the subfolder is still created on the disc, but b.dat inside it is left out.
TEST_F(BurnStorageTest, FlagBitZeroTakesTheSubfoldersContents) {
  WriteFile(root_ / "tree/sub/b.dat", "b");
  ASSERT_TRUE(storage_.AddFolder((root_ / "tree").string(), "", "tree", 0));
  const std::map<std::string, std::string> expected = {{"tree", "dir"}, {"tree/sub", "dir"}};
  EXPECT_EQ(Tree(), expected);
}

TEST_F(BurnStorageTest, SourcesThatCannotBeReadFail) {
  WriteFile(root_ / "tree/a.dat", "a");
  // One unreadable link makes the whole folder fail, although a.dat beside it could be staged.
  fs::create_symlink(root_ / "gone.dat", root_ / "tree/dangling.dat");
  fs::create_symlink(root_ / "gone.dat", root_ / "dangling.dat");
  ::mkfifo((root_ / "fifo").c_str(), 0600);
  EXPECT_FALSE(AddFile(root_ / "missing.dat", "A"));
  EXPECT_FALSE(AddFile(root_ / "dangling.dat", "A"));
  // A FIFO exists but is not a regular file, and a plain blocking open for reading would wait for
  // a writer.
  EXPECT_FALSE(AddFile(root_ / "fifo", "A"));
  EXPECT_FALSE(AddFolder(root_ / "tree", "A"));
  EXPECT_FALSE(AddFolder(root_ / "no-such-folder", "A"));
}

// A file replaces a file of the same path, but it does not give way to a folder: A\B needs A as a
// folder, so the second add fails.
TEST_F(BurnStorageTest, AFileInTheWayOfACdFolderFails) {
  WriteFile(root_ / "A", "a file named like the folder");
  WriteFile(root_ / "x.dat", "x");
  ASSERT_TRUE(AddFile(root_ / "A", ""));
  EXPECT_FALSE(AddFile(root_ / "x.dat", "A\\B"));
}

}  // namespace
}  // namespace disc
