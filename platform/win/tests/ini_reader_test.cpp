// Every reader of INI text (the profile functions and IniFile, which the skin
// layer uses) follows the same rules: one table, both readers.

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/ini_file.h"
#include "platform/win/profile.h"
#include "platform/win/tests/temp_root.h"

namespace {

// The optional keeps two results apart: nullopt means the key wasn't found, while an empty string
// means the entry exists with nothing after its equals sign, as for "E=".
struct Lookup {
  const char* section;
  const char* key;
  std::optional<std::string> value;  // nullopt: not found
};

struct IniCase {
  const char* name;
  std::string content;
  // Expected names keep the file's spelling and order, and a repeated section is listed again, so
  // "[S]" followed by "[s]" gives both.
  std::vector<std::string> sections;
  std::vector<Lookup> lookups;
};

// The table is built on the first call and kept until the program ends, so the reference stays
// valid for the loops over it.
const std::vector<IniCase>& Cases() {
  static const std::vector<IniCase> cases = {
      {"byte-order mark hides the first header", "\xEF\xBB\xBF[System]\r\nA=1\r\n[Next]\r\nB=2\r\n",
       {"Next"},
       {{"System", "A", std::nullopt}, {"Next", "B", "2"}}},
      {"header without ] is an ordinary line", "[First]\nA=1\n[System\nB=2\n[Next]\nC=3\n",
       {"First", "Next"},
       {{"System", "B", std::nullopt}, {"First", "B", "2"}, {"Next", "C", "3"}}},
      {"CRLF", "[S]\r\nK = v \r\nQ=\"a b\"\r\nE=\r\n", {"S"},
       {{"S", "K", "v"}, {"S", "Q", "a b"}, {"S", "E", ""}}},
      {"LF", "[S]\nK = v \nQ='a b'\nE=\n", {"S"},
       {{"S", "K", "v"}, {"S", "Q", "a b"}, {"S", "E", ""}}},
      {"key before any section belongs to none", "K=early\n[S]\nJ=late\n", {"S"},
       {{"S", "K", std::nullopt}, {"", "K", std::nullopt}, {"S", "J", "late"}}},
      {"first of duplicate keys", "[S]\nK=first\nk=second\n", {"S"}, {{"s", "K", "first"}}},
      {"first of duplicate sections", "[S]\nA=1\n[s]\nA=2\nB=3\n", {"S", "s"},
       {{"S", "A", "1"}, {"S", "B", std::nullopt}}},
      {"comments, equals signs and case", "; top\n[SyStEm] trailing\n;K=hidden\nK2=v=w\nBd_Channel=16\n",
       {"SyStEm"},
       {{"system", ";K", std::nullopt}, {"SYSTEM", "K2", "v=w"}, {"System", "BD_CHANNEL", "16"}}},
      {"no line break at the end", "[S]\nK=v", {"S"}, {{"S", "K", "v"}}},
  };
  return cases;
}

TEST(IniReaders, AgreeOnEveryCase) {
  TempRoot root;
  for (const IniCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const auto file = root.path() / "case.ini";
    // Binary mode writes the CRLF pairs and the byte-order mark unchanged. The temporary stream
    // closes at the end of the statement, so the text is on disk before the profile functions open
    // the file.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.content;
    win::IniFile ini;
    ini.Parse(c.content);
    EXPECT_EQ(ini.SectionNames(), c.sections);
    EXPECT_EQ(win::GetPrivateProfileSectionNames(file), c.sections);
    for (const Lookup& l : c.lookups) {
      SCOPED_TRACE(std::string(l.section) + "/" + l.key);
      EXPECT_EQ(ini.Find(l.section, l.key), l.value);
      EXPECT_EQ(win::GetPrivateProfileString(l.section, l.key, "<none>", file),
                l.value.value_or("<none>"));
    }
    // This compares the two readers with each other, not with a fixed list, so a change to entry
    // parsing in just one of them shows up here.
    for (const std::string& section : c.sections)
      EXPECT_EQ(win::GetPrivateProfileSection(section, file), ini.Section(section)) << section;
  }
}

TEST(IniReaders, SectionListsEveryEntryInOrderAndLoadFailsOnNoFile) {
  win::IniFile ini;
  // A line without an equals sign is dropped, and "=novalue" becomes an entry with an empty name.
  // Listing a section keeps both "b" and "B", although a lookup would stop at the first.
  ini.Parse("[S]\nb=2\nnot an entry\na=1\nB=3\n=novalue\n[T]\n");
  EXPECT_EQ(ini.Section("s"), (win::IniEntries{{"b", "2"}, {"a", "1"}, {"B", "3"}, {"", "novalue"}}));
  EXPECT_TRUE(ini.Section("T").empty());
  EXPECT_TRUE(ini.Section("missing").empty());

  TempRoot root;
  EXPECT_FALSE(ini.Load(root.path() / "none.ini"));
  EXPECT_FALSE(ini.Load(root.path()));
  // The sections parsed earlier, S and T, must be gone after the failed loads, so old content
  // can't pass for the file's.
  EXPECT_TRUE(ini.SectionNames().empty());
}

}  // namespace
