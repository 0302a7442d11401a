// Qt's runtime folder: a private folder under run/ when none is set, and
// one that is set is kept.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "common/shell/runtime_folder.h"
#include "platform/win/tests/temp_root.h"

namespace {

TEST(RuntimeFolder, PrivateFolderUnderRunWhenUnsetAndAGivenOneKept) {
  TempRoot root;
  ::unsetenv("XDG_RUNTIME_DIR");
  shell::ChooseRuntimeFolderWhenUnset();
  const std::filesystem::path folder = root.path() / "run" / "xdg-runtime";
  ASSERT_NE(std::getenv("XDG_RUNTIME_DIR"), nullptr);
  EXPECT_EQ(std::string(std::getenv("XDG_RUNTIME_DIR")), folder.string());
  struct stat status {};
  ASSERT_EQ(::stat(folder.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);  // Qt refuses (and warns about) a shared one

  ::setenv("XDG_RUNTIME_DIR", "/run/user/elsewhere", 1);
  shell::ChooseRuntimeFolderWhenUnset();
  EXPECT_EQ(std::string(std::getenv("XDG_RUNTIME_DIR")), "/run/user/elsewhere");
  ::unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
