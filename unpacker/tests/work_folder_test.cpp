// Where the work folder goes: into $XDG_RUNTIME_DIR only when that is a
// private folder of ours, else into the temporary folder; always new and
// owner-only.

#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/win/tests/temp_root.h"
#include "unpacker/work_folder.h"

namespace unpacker {
namespace {

namespace fs = std::filesystem;

TEST(WorkFolder, OnlyAPrivateRuntimeFolderIsUsed) {
  TempRoot base("unpacker-work-folder");
  const fs::path temp = base.path() / "tmp";
  fs::create_directories(temp);
  const char* oldTemp = std::getenv("TMPDIR");
  // Copied into a string, because the pointer from getenv may no longer hold the old value after
  // setenv.
  const std::string keptTemp = oldTemp ? oldTemp : "";
  ::setenv("TMPDIR", temp.c_str(), 1);

  const fs::path privateFolder = base.path() / "private";
  const fs::path openFolder = base.path() / "open";
  fs::create_directories(privateFolder);
  fs::create_directories(openFolder);
  fs::permissions(privateFolder, fs::perms::owner_all);
  // Mode 0755: others may read and enter but not write, and that alone must rule the folder out.
  fs::permissions(openFolder, fs::perms::owner_all | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read |
                                  fs::perms::others_exec);
  // The target would be accepted under its own path, so this case fails only because of the link.
  fs::create_directory_symlink(privateFolder, base.path() / "link");

  struct Case {
    const char* name;
    std::string runtime;
    fs::path expected;
  } cases[] = {
      {"private", privateFolder.string(), privateFolder},
      {"others may enter", openFolder.string(), temp},
      {"a link to a private folder", (base.path() / "link").string(), temp},
      {"missing", (base.path() / "missing").string(), temp},
      {"unset", "", temp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto first = MakeWorkFolder(c.runtime);
    // A second folder for the same runtime folder, made while the first still exists, shows that
    // the names don't collide.
    const auto second = MakeWorkFolder(c.runtime);
    // Stops the test here, since the lines below dereference both results.
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->parent_path(), c.expected);
    EXPECT_NE(*first, *second);
    EXPECT_EQ(fs::status(*first).permissions(), fs::perms::owner_all);
    EXPECT_TRUE(DeleteFolderTree(*first));
    EXPECT_TRUE(DeleteFolderTree(*second));
    EXPECT_FALSE(DeleteFolderTree(*first));  // gone already
  }
  // A null `oldTemp` means the variable was not set, which differs from set but empty, so it is
  // removed again.
  if (oldTemp) ::setenv("TMPDIR", keptTemp.c_str(), 1); else ::unsetenv("TMPDIR");
}

}  // namespace
}  // namespace unpacker
