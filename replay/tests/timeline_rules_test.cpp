// The timeline's rules: the cells of a row reproduce the single-precision
// step and cover the row without overlap, the groups of four wrap by the
// channel count, and the colours of the recording causes.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "replay/timeline_rules.h"

namespace replay {
namespace {

TEST(TimelineRules, CellsCoverTheRowWithoutOverlap) {
  for (const int width : {240, 576, 577, 251, 61, 1000, 7}) {
    for (const int count : {24, 60}) {
      SCOPED_TRACE(::testing::Message() << "width " << width << ", " << count << " cells");
      const QRect row(52, 662, width, 14);
      const std::vector<QRect> cells = LayoutCells(row, count);
      ASSERT_EQ(cells.size(), static_cast<size_t>(count));
      const double step = width * static_cast<double>(1.0f / static_cast<float>(count));
      for (int i = 0; i < count; ++i) {
        const QRect& cell = cells[static_cast<size_t>(i)];
        EXPECT_EQ(cell.left(), row.left() + static_cast<int>(i * step)) << "cell " << i;
        EXPECT_EQ(cell.right(), row.left() + static_cast<int>((i + 1) * step - 1.0)) << "cell " << i;
        EXPECT_EQ(cell.top(), row.top());
        EXPECT_EQ(cell.bottom(), row.bottom());
        if (i > 0 && width >= count) {
          EXPECT_EQ(cell.left(), cells[static_cast<size_t>(i - 1)].right() + 1) << "gap or overlap before cell " << i;
        }
      }
      if (width >= count) {
        EXPECT_EQ(cells.front().left(), row.left());
        EXPECT_EQ(cells.back().right(), row.right());
      }
    }
  }
}

TEST(TimelineRules, The240PixelRowHasTenPixelHours) {
  const std::vector<QRect> cells = LayoutCells(QRect(0, 0, 240, 10), 24);
  for (int i = 0; i < 24; ++i) {
    EXPECT_EQ(cells[static_cast<size_t>(i)].left(), 10 * i);
    EXPECT_EQ(cells[static_cast<size_t>(i)].width(), 10);
  }
}

TEST(TimelineRules, TheSinglePrecisionStepDecidesTheEdges) {
  // 1/24 and 1/60 as floats lie a little above the true fractions: where a
  // product lands just below a whole number with the true step it reaches
  // it with the float step.
  EXPECT_EQ(LayoutCells(QRect(0, 0, 392, 10), 24)[15].left(), 245);  // 244 with 392 / 24.0
  EXPECT_EQ(LayoutCells(QRect(0, 0, 392, 10), 24)[14].right(), 244);
  EXPECT_EQ(LayoutCells(QRect(0, 0, 123, 10), 60)[59].right(), 122);  // 121 with 123 / 60.0
  EXPECT_EQ(LayoutCells(QRect(0, 0, 84, 10), 60)[45].left(), 63);
}

TEST(TimelineRules, GroupsWrapByTheChannelCount) {
  const CameraOrder order = DefaultCameraOrder();
  using Row = std::tuple<int, int, int, std::array<int, 4>>;  // channels, asked, shown, cameras (from 0)
  const std::vector<Row> table = {
      {16, 3, 3, {12, 13, 14, 15}}, {16, 4, 0, {0, 1, 2, 3}},      {16, -1, 3, {12, 13, 14, 15}},
      {6, 0, 0, {0, 1, 2, 3}},      {6, 1, 1, {4, 5, 0, 1}},       {6, 2, 0, {0, 1, 2, 3}},
      {6, -1, 1, {4, 5, 0, 1}},     {4, 1, 0, {0, 1, 2, 3}},       {4, -1, 0, {0, 1, 2, 3}},
      {32, 7, 7, {28, 29, 30, 31}}, {32, 8, 0, {0, 1, 2, 3}},      {32, -1, 7, {28, 29, 30, 31}},
  };
  for (const auto& [channels, asked, shown, cameras] : table) {
    SCOPED_TRACE(::testing::Message() << channels << " channels, group " << asked);
    const TimelineGroup group = SelectGroup(asked, channels, order);
    EXPECT_EQ(group.group, shown);
    EXPECT_EQ(group.cameras, cameras);
  }
  CameraOrder swapped = order;
  std::swap(swapped[0], swapped[2]);
  EXPECT_EQ(SelectGroup(0, 16, swapped).cameras, (std::array<int, 4>{2, 1, 0, 3}));
}

TEST(TimelineRules, CellColoursByRecordingCause) {
  const std::vector<std::pair<int, uint32_t>> colours = {
      {1, 0x00FF00}, {2, 0x00FFFF}, {3, 0x808000}, {5, 0xFF00FF}, {6, 0x8080FF}, {4, 0xFFFFFF}, {7, 0xFFFFFF},
      {99, 0xFFFFFF}};
  for (const auto& [value, colorRef] : colours) {
    const std::optional<QColor> colour = CellColor(static_cast<uint8_t>(value));
    ASSERT_TRUE(colour) << value;
    EXPECT_EQ(*colour, FromColorRef(colorRef)) << value;
  }
  EXPECT_EQ(FromColorRef(0x8080FF), QColor(0xFF, 0x80, 0x80));  // COLORREF is 0x00BBGGRR
  EXPECT_FALSE(CellColor(0));
  EXPECT_FALSE(CellColor(0xFF));  // never written: empty, as HasRecordingAt counts it
}

}  // namespace
}  // namespace replay
