// The rules of the skinned controls, apart from their widgets: mask shapes,
// tiling, caption and side-image places, the numeric edit's caret rule and
// format, the scroll bar's thumb, the list's rectangles, the sorter, the
// builder's font choice and the splash's place.

#include <gtest/gtest.h>

#include <QImage>

#include "skinctl/builder_font.h"
#include "skinctl/button_shape.h"
#include "skinctl/list_geometry.h"
#include "skinctl/list_sort.h"
#include "skinctl/num_entry.h"
#include "skinctl/rect_edges.h"
#include "skinctl/scroll_geometry.h"
#include "skinctl/splash_geometry.h"

namespace skinctl {
namespace {

// The colour that marks a mask pixel as outside the shape; every mask test here passes it. White
// reads the same in either byte order of a colour value.
constexpr facekit::ColorRef kWhite = 0xFFFFFF;

// A mask from rows of '#' (opaque, black) and '.' (white).
QImage Mask(std::initializer_list<const char*> rows) {
  const int h = static_cast<int>(rows.size());
  // The first row fixes the width for all the rows, so there must be at least one row and the
  // others must be no shorter, or the loop below reads past their ends.
  const int w = static_cast<int>(std::strlen(*rows.begin()));
  QImage image(w, h, QImage::Format_RGB32);
  int y = 0;
  for (const char* row : rows) {
    for (int x = 0; x < w; ++x)
      image.setPixel(x, y, row[x] == '#' ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    ++y;
  }
  return image;
}

// Runs come out from the bottom row to the top and left to right within a row. The right edge
// passed to FromEdges is exclusive: the black pixels at x 2 and 3 of row 0 give edges 2 and 4.
TEST(ButtonShape, MaskRunsWalkRowsBottomUpAndIncludeTheLastColumn) {
  const QImage mask = Mask({"..##", "#..#", "...."});
  const std::vector<QRect> runs = MaskRuns(mask, kWhite);
  const std::vector<QRect> expected = {FromEdges(0, 1, 1, 2), FromEdges(3, 1, 4, 2),
                                       FromEdges(2, 0, 4, 1)};
  EXPECT_EQ(runs, expected);
  const MaskShape shape = ShapeFromMask(mask, kWhite);
  // The caption box is the union of the runs, not the mask's size: the white third row is left
  // out, so the box ends at y 2 and not 3.
  EXPECT_EQ(shape.captionBox, FromEdges(0, 0, 4, 2));
  EXPECT_TRUE(shape.region.contains(QPoint(3, 0)));
  EXPECT_FALSE(shape.region.contains(QPoint(1, 1)));
}

// With no opaque pixel there is no run to unite, and the box must be a plain zero rectangle rather
// than some leftover extreme.
TEST(ButtonShape, AnAllWhiteMaskGivesAnEmptyRegionAndAZeroBox) {
  const MaskShape shape = ShapeFromMask(Mask({"...", "..."}), kWhite);
  EXPECT_TRUE(shape.region.isEmpty());
  EXPECT_EQ(shape.captionBox, QRect(0, 0, 0, 0));
}

// A 25 x 12 area needs three columns and two rows of 10 x 10 tiles. They are listed row by row, so
// index 3 starts the second row, and the last ones are cut to 5 wide and 2 high.
TEST(ButtonShape, TilesAreCutAtTheLastColumnAndRow) {
  const std::vector<QRect> tiles = TileRects(QSize(10, 10), QRect(0, 0, 25, 12));
  ASSERT_EQ(tiles.size(), 6u);
  std::vector<int> widths, heights;
  for (int i = 0; i < 3; ++i) widths.push_back(tiles[i].width());
  heights = {tiles[0].height(), tiles[3].height()};
  EXPECT_EQ(widths, (std::vector<int>{10, 10, 5}));
  EXPECT_EQ(heights, (std::vector<int>{10, 2}));
  // A tile without width would never advance across the area, so it has to give no tiles at all.
  EXPECT_TRUE(TileRects(QSize(0, 10), QRect(0, 0, 25, 12)).empty());
}

TEST(ButtonShape, CaptionAndSideImagePlaces) {
  const QRect item(0, 0, 100, 30);
  const QRect box = FromEdges(10, 2, 60, 20);
  // Stretched, the caption ignores the mask's box and takes the item less 5 pixels at each side.
  // At natural size it takes the box less 2 pixels at each side: 10 to 60 becomes 12 to 58.
  EXPECT_EQ(StateCaptionRect(true, kFitStretch, item, box, 3, {}), FromEdges(5, 0, 95, 30));
  EXPECT_EQ(StateCaptionRect(true, kFitNatural, item, box, 3, {}), FromEdges(12, 2, 58, 20));
  EXPECT_EQ(StateCaptionRect(false, kFitTile, item, box, 3, QSize(40, 20)), QRect(0, 0, 40, 20));

  const QRect image = FromEdges(4, 0, 20, 12);  // 16 x 12 at x 4
  // The image is centred vertically, (30 - 12) / 2 = 9, and its own left offset of 4 serves as the
  // margin on whichever side it stands.
  EXPECT_EQ(SideImagePosition(image, item, kImageLeft), QPoint(4, 9));
  EXPECT_EQ(SideImagePosition(image, item, 1), QPoint(100 - 4 - 16, 9));
  EXPECT_EQ(SideCaptionRect(image, item, kImageLeft), FromEdges(30, 0, 70, 30));
  // With the image at the right, starting at x 80, the caption ends at 79 and keeps one pixel
  // clear of it.
  EXPECT_EQ(SideCaptionRect(image, item, 1), FromEdges(0, 0, 79, 30));
}

// A digit may not go in front of existing text, whether that starts with a digit or a sign. Past
// the point it is taken only while a decimal place is free: "1.2" with two decimals has room at
// its end, "1.23" has none, yet "1.23" still takes a digit at caret 1, before the point.
TEST(NumEntry, CaretRule) {
  struct Case {
    const char* text;
    int caret, decimals;
    bool accepted;
  };
  const Case cases[] = {
      {"12", 0, 0, false},  {"12", 2, 0, true}, {"1.2", 3, 2, true}, {"1.23", 4, 2, false},
      {"-5", 0, 0, false},  {"-5", 2, 0, true}, {"12", 1, 1, true},  {"12", 0, 1, false},
      {"1.23", 1, 2, true}, {"", 0, 0, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CanInsertAtCaret(c.text, c.caret, c.decimals), c.accepted)
        << c.text << " caret " << c.caret << " decimals " << c.decimals;
}

TEST(NumEntry, FormatAndTypedCharacters) {
  EXPECT_EQ(FormatNumber(1.234f, 2), "1.23");
  EXPECT_EQ(FormatNumber(2.0f, 0), "2");
  EXPECT_EQ(FormatNumber(-0.5f, 1), "-0.5");
  // A negative count of decimals works as none.
  EXPECT_EQ(FormatNumber(1.0f, -3), "1");
  EXPECT_EQ(ParseNumber("abc"), 0.0f);

  // A sign key does not insert a character: the outcome carries a new value, the old one with its
  // sign changed. A plus on a number that is already positive yields no value.
  EXPECT_EQ(OnNumberChar('-', "5", 1, 0).setValue, -5.0f);
  EXPECT_EQ(OnNumberChar('+', "-5", 2, 0).setValue, 5.0f);
  EXPECT_FALSE(OnNumberChar('+', "5", 1, 0).setValue.has_value());
  EXPECT_TRUE(OnNumberChar('\b', "5", 1, 0).passToEdit);
  // A second point is refused, while the first one goes through to the edit.
  EXPECT_FALSE(OnNumberChar('.', "1.2", 3, 2).passToEdit);
  EXPECT_TRUE(OnNumberChar('.', "12", 2, 2).passToEdit);
  const CharOutcome letter = OnNumberChar('x', "12", 2, 0);
  EXPECT_FALSE(letter.passToEdit);
  EXPECT_FALSE(letter.setValue.has_value());
}

TEST(ScrollGeometry, Thumb) {
  // The thumb travels from 25 to 150 on a 200 pixel bar, so half of the limit gives 25 + 125 * 50
  // / 100 = 87.5, rounded to 88.
  EXPECT_EQ(ThumbPosition(200, 100, 50), 88);
  EXPECT_EQ(ThumbPosition(200, 100, 100), 150);  // touches the second arrow
  // A limit of zero or less leaves nothing to scroll and keeps the thumb at the start; this also
  // avoids a division by zero.
  EXPECT_EQ(ThumbPosition(200, 0, 0), 25);
  EXPECT_EQ(ThumbPosition(200, -3, 5), 25);
  // At 75 pixels the start and the end of the travel are both 25, so the position no longer
  // matters.
  EXPECT_EQ(ThumbPosition(75, 100, 50), 25);
  // A position far beyond the limit is held to the end; 125 times this number would not fit in 32
  // bits.
  EXPECT_EQ(ThumbPosition(200, 1, 2'000'000'000), 150);
  EXPECT_EQ(ClampThumb(200, 500), 150);
  EXPECT_EQ(ClampThumb(200, -4), 25);
  EXPECT_EQ(ScrollTargetOfThumb(200, 100, 900), 100);  // dragged past the end
  // The way back from the thumb: (88 - 25) * 100 / 125 = 50.4, which gives 50 again.
  EXPECT_EQ(ScrollTargetOfThumb(200, 100, 88), 50);
  EXPECT_EQ(ScrollTargetOfThumb(60, 100, 30), 0);
  EXPECT_EQ(ScrollTargetOfThumb(124, 1, 74), 1);  // the thumb at the end reaches the limit
}

TEST(ListGeometry, ShrinksForBarsAndPlacesWhatSurroundsIt) {
  // The flags stand for the border, the horizontal bar and the vertical bar. A bar takes 15 pixels
  // off its side; the border takes one pixel off each side that has no bar, except the top.
  const QRect list = AdjustListRect(FromEdges(0, 0, 200, 100), {true, true, true});
  EXPECT_EQ(list, FromEdges(1, 0, 185, 85));
  const ListSurround s = SurroundOfList(list);
  EXPECT_EQ(s.verticalBar, QRect(185, 0, 15, 85));
  // The horizontal bar starts under the left line and runs one pixel past the list's right edge:
  // 184 + 2 = 186.
  EXPECT_EQ(s.horizontalBar, QRect(0, 85, 186, 15));
  EXPECT_EQ(s.corner, QRect(185, 85, 15, 15));
  EXPECT_EQ(s.leftLine, QRect(0, 0, 1, 85));
  EXPECT_EQ(AdjustListRect(FromEdges(0, 0, 200, 100), {true, false, false}),
            FromEdges(1, 0, 199, 99));
  EXPECT_EQ(AdjustListRect(FromEdges(0, 0, 200, 100), {false, true, false}),
            FromEdges(0, 0, 200, 85));

  // A bar replaces the border line on its side, so with only the horizontal bar the bottom line
  // goes and the right line stays.
  const ListSurroundShown bordered = ShownAroundList({true, true, false});
  EXPECT_TRUE(bordered.leftLine && bordered.horizontalBar && bordered.rightLine);
  EXPECT_FALSE(bordered.bottomLine || bordered.verticalBar || bordered.corner);
  const ListSurroundShown bare = ShownAroundList({false, true, true});
  EXPECT_TRUE(bare.corner);
  EXPECT_FALSE(bare.leftLine || bare.bottomLine || bare.rightLine);
}

TEST(ListSort, Kinds) {
  const QLocale c(QLocale::C);
  // Decimals less than 1 apart count as equal; 1.2 and 2.3 are 1.1 apart and do not. A negative
  // kind turns the result round.
  EXPECT_EQ(CompareSortTexts("1.2", "1.7", kSortDecimal, c), 0);
  EXPECT_LT(CompareSortTexts("1.2", "2.3", kSortDecimal, c), 0);
  EXPECT_GT(CompareSortTexts("1.2", "2.3", -kSortDecimal, c), 0);
  EXPECT_LT(CompareSortTexts("-2147483648", "2147483647", kSortInteger, c), 0);  // no overflow
  // Plain text compares by character code, where B (66) comes before a (97); without case the
  // letters themselves decide.
  EXPECT_LT(CompareSortTexts("B", "a", kSortText, c), 0);
  EXPECT_GT(CompareSortTexts("B", "a", kSortTextNoCase, c), 0);
  // Texts that are no dates compare as equal, as does any text under a kind the comparison does
  // not know.
  EXPECT_EQ(CompareSortTexts("soon", "later", kSortDateTime, c), 0);
  EXPECT_LT(CompareSortTexts("2026-03-28T23:59:00", "2026-03-29T00:00:00", kSortDateTime, c), 0);
  EXPECT_EQ(CompareSortTexts("a", "b", 9, c), 0);
}

TEST(ListSort, OrderIsStableAndDescendingReverses) {
  const QLocale c(QLocale::C);
  const std::vector<std::string> texts = {"b", "a", "c", "a"};
  EXPECT_EQ(SortOrder(texts, kSortText, c), (std::vector<int>{1, 3, 0, 2}));
  // Descending is not the ascending order read backwards: the two equal texts at 1 and 3 keep
  // their order in both.
  EXPECT_EQ(SortOrder(texts, -kSortText, c), (std::vector<int>{2, 0, 1, 3}));
  // A comparison that is no strict weak order still gives a permutation.
  const std::vector<std::string> decimals = {"2.3", "1.7", "1.2", "3.0", "2.9", "1.1"};
  // Equality is not transitive here: 1.1 equals 1.7 and 1.7 equals 2.3, but 1.1 is less than 2.3.
  // The standard sorts need a strict weak order, so only the completeness of the result is
  // checked, by sorting the indices afterwards.
  std::vector<int> order = SortOrder(decimals, kSortDecimal, c);
  std::sort(order.begin(), order.end());
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST(BuilderFont, FallBackBelowTheControlsFloor) {
  facekit::LogFont skin;
  skin.faceName = "Skin";
  // The flag lowers the floor from 1 to 0: a zero height falls back to the system font without it
  // and keeps the skin's font with it. A negative height falls back either way.
  for (int height : {-1, 0, 1}) {
    skin.height = height;
    EXPECT_EQ(ChooseControlFont(skin, false).faceName, height < 1 ? "System" : "Skin") << height;
    EXPECT_EQ(ChooseControlFont(skin, true).faceName, height < 0 ? "System" : "Skin") << height;
  }
}

TEST(SplashGeometry, Placement) {
  const QRect screen(0, 0, 1024, 768);
  // Centred on the screen: (1024 - 320) / 2 = 352 and (768 - 240) / 2 = 264.
  EXPECT_EQ(SplashPosition(QSize(320, 240), 0x0F, screen, std::nullopt, {}), QPoint(352, 264));
  // Half pixels are dropped: 100 + (421 - 320) / 2 = 150 and 100 + (301 - 240) / 2 = 130. Without
  // a parent rectangle the same style centres on the screen.
  EXPECT_EQ(
      SplashPosition(QSize(320, 240), kSplashCenterParent, screen, QRect(100, 100, 421, 301), {}),
      QPoint(150, 130));
  EXPECT_EQ(SplashPosition(QSize(320, 240), kSplashCenterParent, screen, std::nullopt, {}),
            QPoint(352, 264));
  // With no centring style the last argument is the place.
  EXPECT_EQ(SplashPosition(QSize(320, 240), 0, screen, std::nullopt, QPoint(7, 9)), QPoint(7, 9));
}

}  // namespace
}  // namespace skinctl
