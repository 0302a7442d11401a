/*
 * Tests reading and writing INI settings through the profile functions, against whole files with
 * known bytes. Reads cover number parsing, defaults and duplicate sections. Writes are compared
 * with the complete file, so a change to a neighbouring line fails too. The last test has two
 * processes write the same file at once.
 */
#include "platform/win/profile.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/win/tests/temp_root.h"

namespace fs = std::filesystem;

namespace {
std::string ReadAll(const fs::path& p) {
  // Binary mode keeps \r\n as it is, so the comparisons see the real line ends.
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
void WriteAll(const fs::path& p, const std::string& s) {
  std::ofstream(p, std::ios::binary) << s;
}
}  // namespace

TEST(Profile, ReadsWithWindowsSemantics) {
  TempRoot root;
  const fs::path ini = root.path() / "a.ini";
  WriteAll(ini,
           "[System]\r\n"
           "BD_CHANNEL = 16\r\n"
           "Name=\"  quoted  \"\r\n"
           "Lead=12abc\r\n"
           "Word=abc\r\n"
           "Neg=-5\r\n"
           "Hex=0x1F\r\n"
           "Empty=\r\n"
           "[system]\r\n"
           "BD_CHANNEL=99\r\n");
  // A number is read from the start of the value: "12abc" gives 12 and "0x1F" gives 31. Text
  // without digits gives 0, but an empty value or a missing key gives the default, 7.
  struct Case {
    const char* key;
    int def;
    int want;
  } ints[] = {{"bd_channel", 7, 16}, {"Lead", 7, 12}, {"Word", 7, 0}, {"Neg", 7, -5},
              {"Hex", 7, 31},        {"Empty", 7, 7}, {"Missing", 7, 7}};
  for (const auto& c : ints)
    EXPECT_EQ(win::GetPrivateProfileInt("SYSTEM", c.key, c.def, ini), c.want) << c.key;

  // The quotes are taken off, but the spaces inside them stay.
  EXPECT_EQ(win::GetPrivateProfileString("system", "NAME", "d", ini), "  quoted  ");
  EXPECT_EQ(win::GetPrivateProfileString("System", "Missing", "dflt", ini), "dflt");
  EXPECT_EQ(win::GetPrivateProfileString("Nowhere", "x", "dflt", ini), "dflt");
  EXPECT_EQ(win::GetPrivateProfileString("System", "x", "d", root.path() / "none.ini"), "d");
  EXPECT_EQ(win::GetPrivateProfileInt("System", "x", 3, root.path() / "none.ini"), 3);

  auto section = win::GetPrivateProfileSection("SYSTEM", ini);
  // The seven entries come from the first [System] alone. The later [system] isn't merged in,
  // which is also why bd_channel reads 16 and not 99, though both names are listed below.
  ASSERT_EQ(section.size(), 7u);
  EXPECT_EQ(section[0], (std::pair<std::string, std::string>{"BD_CHANNEL", "16"}));
  EXPECT_EQ(win::GetPrivateProfileSectionNames(ini), (std::vector<std::string>{"System", "system"}));
}

TEST(Profile, WriteChangesOnlyItsLineAndKeepsForeignSections) {
  TempRoot root;
  const fs::path ini = root.path() / "halvane.dat";
  const std::string before =
      "; written by hand\r\n"
      "[BACKUP]\r\n"
      "  Odd   Spacing =  kept  \r\n"
      "\r\n"
      "[System]\r\n"
      "A=1\r\n"
      "B=2\r\n"
      "\r\n"
      "[Search]\r\n"
      "RightButtonDefine=0\r\n";
  WriteAll(ini, before);

  // The key matches without regard to case, and the line keeps the file's spelling, so "b" changes
  // B=2 to B=3.
  ASSERT_TRUE(win::WritePrivateProfileString("system", "b", "3", ini));
  // A new key goes after the section's last entry and before the blank line, so the gap to the
  // next section stays.
  ASSERT_TRUE(win::WritePrivateProfileString("System", "C", "new", ini));
  // A new section goes to the end of the file and uses the \r\n line ends found there.
  ASSERT_TRUE(win::WritePrivateProfileString("Fresh", "K", "v", ini));
  EXPECT_EQ(ReadAll(ini),
            "; written by hand\r\n"
            "[BACKUP]\r\n"
            "  Odd   Spacing =  kept  \r\n"
            "\r\n"
            "[System]\r\n"
            "A=1\r\n"
            "B=3\r\n"
            "C=new\r\n"
            "\r\n"
            "[Search]\r\n"
            "RightButtonDefine=0\r\n"
            "[Fresh]\r\n"
            "K=v\r\n");

  // Passing nullopt removes the key, whereas an empty string would be a value.
  ASSERT_TRUE(win::WritePrivateProfileString("System", "A", std::nullopt, ini));
  EXPECT_EQ(win::GetPrivateProfileString("System", "A", "gone", ini), "gone");
  ASSERT_TRUE(win::DeletePrivateProfileSection("search", ini));
  EXPECT_TRUE(win::GetPrivateProfileSection("Search", ini).empty());
  EXPECT_EQ(win::GetPrivateProfileString("BACKUP", "odd   spacing", "", ini), "kept");
}

TEST(Profile, WriteCreatesMissingFileAndFolder) {
  TempRoot root;
  const fs::path ini = root.path() / "windows/sub/new.ini";
  ASSERT_TRUE(win::WritePrivateProfileInt("S", "N", 42, ini));
  // A file made from nothing gets plain \n line ends, unlike the CRLF file above, which keeps its
  // own.
  EXPECT_EQ(ReadAll(ini), "[S]\nN=42\n");
  EXPECT_EQ(win::GetPrivateProfileInt("s", "n", 0, ini), 42);
}

TEST(Profile, TwoProcessesWritingAtOnceLoseNothing) {
  TempRoot root;
  const fs::path ini = root.path() / "shared.ini";
  constexpr int kKeys = 100;
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // Both processes run the same loop, but each writes to its own section. A key can therefore go
  // missing only if one process saves over a change it hadn't read.
  const char* who = child == 0 ? "child" : "parent";
  for (int i = 0; i < kKeys; ++i)
    win::WritePrivateProfileInt(who, "K" + std::to_string(i), i, ini);
  // The child stops here, so only the parent checks the results.
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  for (int i = 0; i < kKeys; ++i) {
    // The default of -1 can't equal an index from 0 to 99, so a lost key is noticed.
    EXPECT_EQ(win::GetPrivateProfileInt("child", "K" + std::to_string(i), -1, ini), i);
    EXPECT_EQ(win::GetPrivateProfileInt("parent", "K" + std::to_string(i), -1, ini), i);
  }
}
