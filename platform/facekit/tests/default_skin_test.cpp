// The default skin as built into the program folder: every text, message and
// item that the programs ask for is there, and the skin loads only whole.

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "platform/facekit/facekit.h"
#include "platform/facekit/list_images.h"
#include "platform/facekit/tests/test_support.h"
#include "platform/win/ini_file.h"

namespace facekit {
namespace {

namespace fs = std::filesystem;

using facekit_test::SkinFolder;

// Both ends are included: Range(5, 10) holds six numbers. A last number below the first gives an
// empty set.
std::set<int> Range(int first, int last) {
  std::set<int> numbers;
  for (int n = first; n <= last; ++n) numbers.insert(n);
  return numbers;
}

// Numbers that appear in several sets are kept once, so the lists below may overlap.
std::set<int> Union(std::initializer_list<std::set<int>> sets) {
  std::set<int> all;
  for (const auto& s : sets) all.insert(s.begin(), s.end());
  return all;
}

// An item's tooltip is the text numbered 1000 above it: item 105 has text 1105.
std::set<int> Tooltips(const std::set<int>& items) {
  std::set<int> texts;
  for (int item : items) texts.insert(1000 + item);
  return texts;
}

// The recorder's main-dialog elements of both display modes, and those of
// its image-adjust panel and POS text window.
const std::set<int> kRecorderControls = Union({
    {105, 116, 104, 115, 58, 366, 376, 107, 103, 373, 110, 106, 13, 22, 11, 20, 12, 21, 25, 356,
     24, 355, 210, 357, 215, 358, 23, 335, 125, 150, 334, 367, 374, 375, 377, 378, 176, 177},
    Range(5, 10), Range(14, 19), Range(26, 57), Range(178, 209), Range(226, 289),
    Range(290, 305), Range(111, 114), Range(306, 333), Range(339, 354), Range(93, 101)});
const std::set<int> kRecorderPanels =
    Union({{4, 108, 109, 151}, Range(78, 92), Range(117, 122), Range(368, 372)});
// Built partly from kRecorderControls, so a number added there is required as an item and also as
// a tooltip text.
const std::set<int> kRecorderTexts = Union({
    {11, 13, 17, 18, 19, 20, 21, 27, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 75, 76, 77,
     100, 1030, 1031, 1094, 1216},
    Range(30, 59), Tooltips(kRecorderControls), Tooltips({108, 109})});

const std::set<int> kReplayItems = Union({
    {1, 2, 3, 15, 31, 32, 33, 35, 50, 51, 52, 53, 69, 70, 71, 78, 79, 81, 82, 83, 84, 85, 86, 87,
     88, 89, 90, 91, 97, 99, 100, 174, 175, 176, 177, 180, 185, 186, 187, 188, 191},
    Range(4, 7), Range(10, 14), Range(16, 21), Range(23, 28), Range(36, 46), Range(55, 60), Range(63, 68),
    Range(72, 77), Range(92, 96), Range(101, 173), Range(181, 183)});
// Used twice: each of these needs a tooltip text through kReplayTexts, and a normal and a pressed
// image through Cases().
const std::set<int> kReplayButtons = {3,  16, 17, 18, 19, 52, 53, 42, 43, 44, 45, 46, 31, 50, 51,
                                      33, 79, 81, 82, 83, 23, 24, 25, 26, 27, 28, 20, 21, 191};
const std::set<int> kReplayTexts = Union({
    {2, 5, 7, 8, 10, 11, 12, 13, 14, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 29, 31, 33, 39,
     44, 61, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80},
    Tooltips(kReplayButtons)});

const std::set<int> kBackupItems = Union({Range(1, 62), {64}, Range(65, 69), Range(71, 79)});
const std::set<int> kBackupTexts = Union({Range(1, 23), Range(25, 36)});

// What one skin must hold. The name is the file name without its extension, for the .ini and the
// .bmp alike, and also becomes part of the test name.
struct SkinCase {
  const char* name;
  std::set<int> texts;
  std::set<int> messages;
  std::set<int> items;         // must exist
  std::set<int> placedItems;   // must have a placement
  std::set<int> pressedItems;  // must have a normal and a pressed image
};

std::vector<SkinCase> Cases() {
  std::set<int> replayPlaced = kReplayItems;
  // Of these only 109 is in kReplayItems. The other three are added to the item list alone, and
  // erasing an absent number changes nothing.
  for (int n : {109, 179, 189, 190}) replayPlaced.erase(n);  // fonts, images, extra places
  std::set<int> backupPlaced = kBackupItems;
  // The list-image item must exist but is not required to have a placement.
  backupPlaced.erase(64);
  return {
      {"MainSkin", kRecorderTexts, {}, Union({kRecorderControls, kRecorderPanels, {1, 2}}),
       Union({kRecorderControls, kRecorderPanels, {1, 2}}), Union({Range(5, 10), Range(26, 41), Range(120, 122)})},
      {"searchSkin", kReplayTexts, {78}, Union({kReplayItems, {179, 189, 190}}), replayPlaced,
       Union({kReplayButtons, {66, 67, 68, 73, 74, 75, 76, 77, 94, 95, 96, 99, 100, 120, 121}})},
      {"backupSkin", kBackupTexts, {}, kBackupItems, backupPlaced,
       Union({Range(2, 7), Range(12, 15), {17, 18, 71, 73, 77, 78, 79}})},
      {"Configurator", {}, {577, 578, 588}, Union({{1101}, Range(1301, 1307)}),
       Union({{1101}, Range(1301, 1307)}), Range(1305, 1307)},
  };
}

// GoogleTest finds this overload by argument type and prints the skin's name for a parameter
// instead of its raw bytes.
void PrintTo(const SkinCase& c, std::ostream* os) { *os << c.name; }

class DefaultSkin : public ::testing::TestWithParam<SkinCase> {
 protected:
  void SetUp() override { facekit_test::App(); }
};

TEST_P(DefaultSkin, HoldsWhatTheProgramsAskFor) {
  const SkinCase& c = GetParam();
  fs::path ini = SkinFolder() / (std::string(c.name) + ".ini");
  // The lookups below ask the skin that is currently loaded, so a failed load has to end the test
  // here.
  ASSERT_GE(LoadSkin(ini, SkinFolder() / (std::string(c.name) + ".bmp")), 1) << ini;
  // A missing text and an empty one both fail, since value_or turns the first into the second.
  for (int n : c.texts) EXPECT_FALSE(GetText(n).value_or("").empty()) << c.name << " text " << n;
  for (int n : c.messages) EXPECT_FALSE(GetMessageText(n).empty()) << c.name << " message " << n;
  for (int n : c.items) EXPECT_NE(FindItemHandle(n), 0) << c.name << " item " << n;
  // Only receives the results; the checks look at the returned bool and not at the coordinates.
  QRect rect;
  for (int n : c.placedItems) EXPECT_TRUE(GetItemRect(n, rect)) << c.name << " placement " << n;
  for (int n : c.pressedItems) {
    EXPECT_TRUE(GetItemImageRect(n, kImageNormal, rect)) << c.name << " normal image " << n;
    EXPECT_TRUE(GetItemImageRect(n, kImagePressed, rect)) << c.name << " pressed image " << n;
  }
}

// Compares the description as written with the skin as loaded. ReadSkin silently drops an image
// rectangle that reaches outside the bitmap, so each Image entry in the file must still be found
// afterwards.
TEST_P(DefaultSkin, EveryImageIsKept) {
  const SkinCase& c = GetParam();
  win::IniFile ini;
  ASSERT_TRUE(ini.Load(SkinFolder() / (std::string(c.name) + ".ini")));
  // No bitmap path is passed here, unlike in the test above.
  ASSERT_GE(LoadSkin(SkinFolder() / (std::string(c.name) + ".ini")), 1);
  int images = 0;
  for (const std::string& section : ini.SectionNames()) {
    // This match is case-sensitive, so only sections and keys spelled "Item" and "Image" are
    // examined.
    if (!section.starts_with("Item")) continue;
    // Skips the four letters of "Item": "Item64" gives 64. A section without a number after them
    // would make stoi throw and fail the test.
    int item = std::stoi(section.substr(4));
    for (const auto& [key, value] : ini.Section(section)) {
      if (!key.starts_with("Image")) continue;
      QRect rect;
      // The character after "Image" is the state, so "Image5" asks for state 5.
      EXPECT_TRUE(GetItemImageRect(item, key[5] - '0', rect)) << c.name << " " << section << " " << key;
      ++images;
    }
  }
  // Without this, a description in which no image entry was recognised would pass with nothing
  // checked.
  EXPECT_GT(images, 0);
}

// The lambda names each instance after its skin instead of an index. GoogleTest accepts only
// letters, digits and underscores there, and the names must be unique.
INSTANTIATE_TEST_SUITE_P(Skins, DefaultSkin, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ListImagesOfItem looks in the current skin, so each expectation has to follow the load of its
// own skin; item 3 is looked up in searchSkin.
TEST(DefaultSkinFiles, ListItemsCarryTheTwelveListImages) {
  facekit_test::App();
  ASSERT_GE(LoadSkin(SkinFolder() / "backupSkin.ini"), 1);
  EXPECT_TRUE(ListImagesOfItem(64));
  ASSERT_GE(LoadSkin(SkinFolder() / "searchSkin.ini"), 1);
  EXPECT_TRUE(ListImagesOfItem(179));
  EXPECT_FALSE(ListImagesOfItem(3));  // a button is too small
}

TEST(DefaultSkinFiles, RecorderSkinLoadsOnlyWithBothFiles) {
  facekit_test::App();
  for (const char* present : {"MainSkin.ini", "MainSkin.bmp"}) {
    // A fresh folder for each pass, so the file copied in the previous pass cannot complete the
    // pair.
    facekit_test::TempDir dir;
    fs::copy_file(SkinFolder() / present, dir.path() / present);
    EXPECT_EQ(LoadSkin(dir.path() / "MainSkin.ini", dir.path() / "MainSkin.bmp"), 0) << present;
  }
  facekit_test::TempDir dir;
  for (const char* file : {"MainSkin.ini", "MainSkin.bmp"})
    fs::copy_file(SkinFolder() / file, dir.path() / file);
  // The counterpart to the loop: with both files copied the same call succeeds, so the zeros above
  // come from the absent file.
  EXPECT_GE(LoadSkin(dir.path() / "MainSkin.ini", dir.path() / "MainSkin.bmp"), 1);
}

TEST(DefaultSkinFiles, SearchProgramAndLogViewerFiles) {
  win::IniFile sift;
  ASSERT_TRUE(sift.Load(SkinFolder() / "MotionSift.ini"));
  // Only the listed numbers are required; gaps such as 15 and 36 are not checked.
  for (int n : Union({Range(1, 14), Range(16, 21), {34, 35, 37, 38, 40, 41, 42, 43}, Range(45, 57)}))
    EXPECT_FALSE(sift.Find("STRINGS", std::to_string(n)).value_or("").empty()) << n;

  for (const char* name : {"DvrLog.ini", "DvrEvent.ini"}) {
    win::IniFile log;
    ASSERT_TRUE(log.Load(SkinFolder() / name)) << name;
    // A missing Count reads as 0 and fails the next check, while a Count that does not begin with
    // a number makes stoi throw.
    int groups = std::stoi(log.Find("TREE_DATA", "Count").value_or("0"));
    EXPECT_GT(groups, 0) << name;
    for (int g = 1; g <= groups; ++g) {
      std::string n = std::to_string(g);
      int entries = std::stoi(log.Find("LOGDATA_" + n, "Count").value_or("0"));
      int codes = std::stoi(log.Find("BUFFER_" + n, "Count").value_or("0"));
      // With three codes in BUFFER_1, LOGDATA_1 must count four entries.
      EXPECT_EQ(entries, codes + 1) << name << " group " << g;  // the group itself + its types
      EXPECT_LT(codes, 50) << name;
      for (int k = 1; k <= codes; ++k) {
        // Data_ keys count from 1. A missing one gives an empty code, and the lookup then goes to
        // a section named just "COLUM_DATA_".
        std::string code = log.Find("BUFFER_" + n, "Data_" + std::to_string(k)).value_or("");
        // Checked apart from the comparison below, which would also hold if both counts were
        // absent.
        EXPECT_TRUE(log.Find("COLUM_DATA_" + code, "Count")) << name << " columns of " << code;
        EXPECT_EQ(log.Find("COLUM_DATA_" + code, "Count"), log.Find("COLUM_INFO_" + code, "Count"))
            << name << " " << code;
      }
    }
  }
}

}  // namespace
}  // namespace facekit
