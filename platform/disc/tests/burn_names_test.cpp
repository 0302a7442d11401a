// The name rules: the dialog's check and the staging check, the CD-folder
// split and the entry path's name.
#include "platform/disc/burn_names.h"

#include <gtest/gtest.h>

namespace disc {
namespace {

// The limit lies between 31 characters, which pass, and 32, which do not. Each forbidden character
// is tried inside a three-character name, so that length cannot be the reason for the refusal.
TEST(CheckName, LengthAndEveryForbiddenCharacter) {
  EXPECT_EQ(CheckName(std::string(31, 'a')), 0);
  EXPECT_EQ(CheckName(std::string(32, 'a')), kNameTooLong);
  EXPECT_EQ(CheckName(""), 0);
  EXPECT_EQ(CheckName("M4DATA00001.DAT"), 0);
  for (char c : std::string(":!\\;'/*?<>|\"")) {
    SCOPED_TRACE(c);
    EXPECT_EQ(CheckName(std::string("a") + c + "b"), kNameInvalid);
    // The staging allows the colon alone.
    EXPECT_EQ(CheckStorageName(std::string("a") + c + "b"), c == ':' ? 0 : kNameInvalid);
  }
  // Too long wins over a forbidden character.
  EXPECT_EQ(CheckName(std::string(32, ';')), kNameTooLong);
  EXPECT_EQ(CheckStorageName(std::string(32, 'a')), kNameTooLong);
}

// A backslash separates only when the component before it has at least one character; otherwise it
// becomes part of the component. So A\\B gives A and \B, which a later name check can refuse,
// while a trailing backslash adds no empty component.
TEST(SplitFolderPath, Components) {
  using List = std::vector<std::string>;
  const struct {
    const char* text;
    List components;
  } cases[] = {
      {"A\\B", {"A", "B"}},
      {"A\\B\\", {"A", "B"}},
      {"\\A", {"\\A"}},
      {"A\\\\B", {"A", "\\B"}},
      {"", {}},
      {".x", {".x"}},
      {"A", {"A"}},
      {"\\", {"\\"}},
      {"A\\B\\C", {"A", "B", "C"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto components = SplitFolderPath(c.text);
    ASSERT_TRUE(components.has_value());
    EXPECT_EQ(*components, c.components);
  }
}

// The loop adds 49 components to the first one, making 50. One more gives no value at all instead
// of a shortened list.
TEST(SplitFolderPath, FiftyComponentsAtMost) {
  std::string text = "a";
  for (int i = 1; i < 50; ++i) text += "\\a";
  EXPECT_EQ(SplitFolderPath(text)->size(), 50u);
  EXPECT_FALSE(SplitFolderPath(text + "\\a").has_value());
}

// Only one backslash goes from each end, so doubled ones leave one behind. A lone backslash is
// both ends at once and must trim to empty.
TEST(TrimFolderPath, OneBackslashAtEachEnd) {
  EXPECT_EQ(TrimFolderPath("\\A\\B\\"), "A\\B");
  EXPECT_EQ(TrimFolderPath("A\\B"), "A\\B");
  EXPECT_EQ(TrimFolderPath("\\\\A\\\\"), "\\A\\");
  EXPECT_EQ(TrimFolderPath("\\"), "");
}

// Both separators are understood. Without any, the whole text is the name and the folder is empty.
TEST(EntryName, WindowsAndNativePaths) {
  EXPECT_EQ(EntryName("D:\\M4DATA\\M4DATA00001.DAT"), "M4DATA00001.DAT");
  EXPECT_EQ(EntryFolder("D:\\M4DATA\\M4DATA00001.DAT"), "D:\\M4DATA");
  EXPECT_EQ(EntryName("/tmp/rec/M4DATA"), "M4DATA");
  EXPECT_EQ(EntryFolder("/tmp/rec/M4DATA"), "/tmp/rec");
  EXPECT_EQ(EntryName("plain"), "plain");
  EXPECT_EQ(EntryFolder("plain"), "");
}

}  // namespace
}  // namespace disc
