// The strips' rules: volume and position, scroll actions with their clamps,
// strips of a destination and their pages; and the saved assignment text.
#include <gtest/gtest.h>

#include "setup/mixer/line_assign.h"
#include "setup/mixer/strip_rules.h"

namespace setup::mixer {
namespace {

// Volumes between two steps are rounded down in the division, so only the way from position to
// volume and back is exact: 127 gives 32640, and 32640 gives 127 again.
TEST(MixerStripRules, VolumeAndPosition) {
  EXPECT_EQ(VolumeOfPosition(0), 65025u);
  EXPECT_EQ(VolumeOfPosition(255), 0u);
  EXPECT_EQ(PositionOfVolume(32768), 127);
  EXPECT_EQ(PositionOfVolume(65535), 0);  // above 65025 still the top
  EXPECT_EQ(PositionOfVolume(0), 255);
  for (int p : {0, 1, 127, 254, 255}) EXPECT_EQ(PositionOfVolume(VolumeOfPosition(p)), p);
}

// The page cases stand on both sides of each clamp: 4 and 5 at the top, 250 and 251 at the bottom.
// The kOther case passes a thumb of 77 to show that only kThumbTrack uses it.
TEST(MixerStripRules, ScrollActions) {
  struct Case {
    int position;
    ScrollAction action;
    int thumb;
    int expected;
  } cases[] = {
      {0, ScrollAction::kLineUp, 0, 0},       {10, ScrollAction::kLineUp, 0, 9},
      {255, ScrollAction::kLineDown, 0, 255}, {10, ScrollAction::kLineDown, 0, 11},
      {4, ScrollAction::kPageUp, 0, 0},       {5, ScrollAction::kPageUp, 0, 1},
      {251, ScrollAction::kPageDown, 0, 255}, {250, ScrollAction::kPageDown, 0, 254},
      {10, ScrollAction::kThumbTrack, 77, 77}, {10, ScrollAction::kOther, 77, 10},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ScrollTo(c.position, c.action, c.thumb), c.expected) << c.position;
}

TEST(MixerStripRules, StripsAndPages) {
  EXPECT_EQ(StripCount(3, true), 3);
  EXPECT_EQ(StripCount(3, false), 4);
  EXPECT_EQ(SourceOfStrip(0, false), -1);
  EXPECT_EQ(SourceOfStrip(3, false), 2);
  EXPECT_EQ(SourceOfStrip(2, true), 2);
  // 8 and 9 strips, like 16 and 17, lie on both sides of a page boundary.
  struct Case {
    int strips, pages;
  } cases[] = {{0, 0}, {1, 1}, {8, 1}, {9, 2}, {12, 2}, {16, 2}, {17, 3}};
  for (const Case& c : cases) EXPECT_EQ(StripPageCount(c.strips), c.pages) << c.strips;
  EXPECT_EQ(PageOfStrip(7), 0);
  EXPECT_EQ(PageOfStrip(8), 1);
  EXPECT_EQ(StripRect(9), QRect(QPoint(238, 40), QPoint(288, 190)));
  // The inclusive corners make the height 151, and offsets are cut to whole pixels: 0.9 of 151 is
  // 135.9, giving 135.
  const StripLayout layout = LayOutStrip(QRect(QPoint(180, 40), QPoint(230, 190)));
  EXPECT_EQ(layout.label.top(), 40);
  EXPECT_EQ(layout.radio.top(), 40 + 18);   // 0.12 of 150
  EXPECT_EQ(layout.scroll.top(), 40 + 36);  // 0.24
  EXPECT_EQ(layout.mute.top(), 40 + 135);   // 0.9
}

// Fields that are not in the text keep their defaults, -1 or flag 0, as "5" shows; a fifth field
// is ignored.
TEST(MixerLineAssign, ParseTable) {
  struct Case {
    const char* text;
    tagLINEASSIGN expected;
  } cases[] = {
      {"1,0,2,1", {1, 0, 2, 1}}, {"", {-1, -1, -1, 0}}, {"5", {5, -1, -1, 0}},
      {"0,1,-1,0", {0, 1, -1, 0}}, {"2,0,3,1,9", {2, 0, 3, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseLineAssign(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace setup::mixer
