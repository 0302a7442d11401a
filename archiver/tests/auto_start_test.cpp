// The autostart entry: where it goes and its quoted Exec line.
#include "archiver/auto_start.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "platform/win/file_lock.h"
#include "platform/win/tests/temp_root.h"

namespace archiver {
namespace {

namespace fs = std::filesystem;

// A desktop entry is unescaped twice, first as a string value and then as a quoted argument, so
// each escaping backslash is itself doubled: a quote in the path gets two backslashes before it,
// and a backslash becomes four.
TEST(AutoStart, ExecQuotesThePath) {
  struct Case {
    const char* program;
    const char* exec;
  } cases[] = {
      {"/opt/dvr/Archiver", R"("/opt/dvr/Archiver" /A)"},
      {"/opt/my dvr/Archiver", R"("/opt/my dvr/Archiver" /A)"},
      {"/opt/a\"b$c`d\\e/Archiver", R"("/opt/a\\"b\\$c\\`d\\\\e/Archiver" /A)"},
  };
  for (const Case& c : cases) EXPECT_EQ(AutoStartExec(c.program), c.exec) << c.program;
}

TEST(AutoStart, UserOrSystemWideEntry) {
  TempRoot root("autostart");
  const fs::path home = win::SystemRoot() / "config", system = win::SystemRoot() / "system";
  ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  // The folder has to exist before the checks below, because a missing system folder falls back to
  // the user's one.
  fs::create_directories(system);
  EXPECT_EQ(AutoStartFolder(0, system), home / "autostart");
  EXPECT_EQ(AutoStartFolder(1, system), system);
  EXPECT_EQ(AutoStartFolder(1, system / "missing"), home / "autostart") << "not writable: the user's";

  ASSERT_TRUE(SetAutoStart(true, "/opt/dvr/Archiver", 0, system));
  const auto text = win::ReadWholeFile(home / "autostart" / kAutoStartName);
  ASSERT_TRUE(text);
  // The line breaks on both sides pin the whole Exec line, so extra text before or after it would
  // fail.
  EXPECT_NE(text->find("\nExec=\"/opt/dvr/Archiver\" /A\n"), std::string::npos) << *text;
  ASSERT_TRUE(SetAutoStart(true, "/opt/dvr/Archiver", 1, system));
  EXPECT_TRUE(fs::exists(system / kAutoStartName));
  // Removal with 0 is checked against the user's entry, the one written first with the same value.
  EXPECT_TRUE(SetAutoStart(false, "/opt/dvr/Archiver", 0, system));
  EXPECT_FALSE(fs::exists(home / "autostart" / kAutoStartName));
  EXPECT_TRUE(SetAutoStart(false, "/opt/dvr/Archiver", 0, system)) << "nothing to remove";
  ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace archiver
