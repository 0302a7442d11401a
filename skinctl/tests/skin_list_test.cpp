// The skinned list: its rectangle and what stands around it in the parent,
// the header's pressed item, and the sorter on the list's rows.
#include <gtest/gtest.h>

#include <QTest>

#include "platform/facekit/tests/test_support.h"
#include "skinctl/list_item_sorter.h"
#include "skinctl/list_sort.h"
#include "skinctl/skin_header_ctrl.h"
#include "skinctl/skin_list_ctrl.h"

namespace skinctl {
namespace {

// Supplies a skin picture in which the look of the header can be told by colour alone. Skin and
// Sources both cut the images from the origin 0, 0; with different origins the red area would no
// longer match the pressed image that the list draws.
class SkinList : public ::testing::Test {
 protected:
  void SetUp() override { facekit_test::App(); }
  // A bitmap with the list images at 0, 0: grey, the pressed header item red.
  static QImage Skin() {
    // The picture is exactly as large as the block of list images, so every cut rectangle lies
    // inside it.
    QImage skin(facekit::kListImageWidth, facekit::kListImageHeight, QImage::Format_RGB32);
    skin.fill(Qt::gray);
    const QRect pressed = facekit::CutListImages({0, 0})[facekit::kListHeaderPressed];
    for (int y = pressed.top(); y <= pressed.bottom(); ++y)
      for (int x = pressed.left(); x <= pressed.right(); ++x) skin.setPixelColor(x, y, Qt::red);
    return skin;
  }
  static ListSources Sources() { return AllSources(facekit::CutListImages({0, 0})); }
};

// Reads one column from top to bottom, so that a sorted list can be compared in a single check.
std::vector<QString> Column(const QTreeWidget& list, int column) {
  std::vector<QString> texts;
  for (int row = 0; row < list.topLevelItemCount(); ++row)
    texts.push_back(list.topLevelItem(row)->text(column));
  return texts;
}

TEST_F(SkinList, CreateLeavesRoomForTheBarsAndPlacesThemInTheParent) {
  QWidget parent;
  parent.resize(300, 200);
  CSkinListCtrl list;
  list.setColumnCount(2);
  // The rectangle covers the list together with its bars. The list itself keeps what is left: 200
  // - 1 - 15 = 184 wide and 100 - 15 = 85 high.
  ASSERT_TRUE(list.Create(kStyleBorder | kStyleHScroll | kStyleVScroll, QRect(0, 0, 200, 100),
                          &parent, 9, Skin(), Sources()));
  parent.show();
  EXPECT_EQ(list.geometry(), QRect(1, 0, 184, 85));
  ASSERT_NE(list.VerticalBar(), nullptr);
  ASSERT_NE(list.HorizontalBar(), nullptr);
  ASSERT_NE(list.Corner(), nullptr);
  EXPECT_EQ(list.VerticalBar()->geometry(), QRect(185, 0, 15, 85));
  EXPECT_EQ(list.HorizontalBar()->geometry(), QRect(0, 85, 186, 15));
  EXPECT_EQ(list.Corner()->geometry(), QRect(185, 85, 15, 15));
  EXPECT_TRUE(list.VerticalBar()->isVisible() && list.HorizontalBar()->isVisible());
  EXPECT_TRUE(list.Corner()->isVisible());
  // The left line is the only one to show, since the two bars take the places of the right and the
  // bottom line.
  EXPECT_TRUE(list.Line(0)->isVisible());
  EXPECT_FALSE(list.Line(1)->isVisible() || list.Line(2)->isVisible());
  // Qt's own bar stays off, or it would stand beside the skinned one.
  EXPECT_EQ(list.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  // The bars are children of the parent and not of the list, so they must be moved and hidden
  // along with it. The list goes 10 right and 10 down, and the vertical bar from 185, 0 to 195,
  // 10.
  list.move(11, 10);
  EXPECT_EQ(list.VerticalBar()->geometry(), QRect(195, 10, 15, 85));
  list.hide();
  EXPECT_FALSE(list.VerticalBar()->isVisible() || list.Corner()->isVisible());

  // Without a header image the list is made but has no skinned bars.
  ListSources missing = Sources();
  // Create reports the gap with false, and the bar's pointer stays null, so callers have to test
  // it before use.
  missing[facekit::kListHeaderSeparator].reset();
  CSkinListCtrl bare;
  EXPECT_FALSE(bare.Create(kStyleVScroll, QRect(0, 0, 100, 100), &parent, 10, Skin(), missing));
  EXPECT_EQ(bare.VerticalBar(), nullptr);
}

TEST_F(SkinList, HeaderPressShowsOnlyThatItemPressedUntilRelease) {
  QWidget parent;
  parent.resize(300, 200);
  CSkinListCtrl list;
  list.setColumnCount(3);
  ASSERT_TRUE(list.Create(kStyleBorder, QRect(0, 0, 300, 150), &parent, 9, Skin(), Sources()));
  parent.show();
  CSkinHeaderCtrl* header = list.SkinHeader();
  ASSERT_NE(header, nullptr);
  // A point 5 pixels into the second section, whose index is 1.
  const QPoint second(header->sectionViewportPosition(1) + 5, 5);
  // Grabs the header anew on each call and looks at one pixel 4 to the right of the section's
  // start: red means pressed, grey means normal.
  auto faceOf = [&](int item) {
    const QImage shot = header->viewport()->grab().toImage();
    return shot.pixelColor(header->sectionViewportPosition(item) + 4, 1);
  };
  QTest::mousePress(header->viewport(), Qt::LeftButton, {}, second);
  EXPECT_EQ(header->PressedItem(), 1);
  EXPECT_TRUE(header->Pressed());
  EXPECT_EQ(faceOf(1), QColor(Qt::red));
  EXPECT_EQ(faceOf(0), QColor(Qt::gray));
  EXPECT_EQ(faceOf(2), QColor(Qt::gray));
  // The release comes far from the pressed item and must still end the pressed look.
  QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(290, 100));
  EXPECT_FALSE(header->Pressed());
  EXPECT_EQ(faceOf(1), QColor(Qt::gray));
}

TEST_F(SkinList, SorterOrdersRowsByKindAndKeepsTheirData) {
  QTreeWidget list;
  list.setColumnCount(2);
  const char* rows[][2] = {{"3.5", "19 Dec 2026 09:50:29"},
                           {"1.7", "19 Dec 2026 09:50:27"},
                           {"1.2", "no date"},
                           {"10", "19 Dec 2026 09:50:28"}};
  for (int i = 0; i < 4; ++i) {
    auto* item = new QTreeWidgetItem(QStringList{rows[i][0], rows[i][1]});
    // Each row carries its original index as hidden data, which shows whether a sort moves whole
    // items or only their texts.
    item->setData(0, Qt::UserRole, i);
    list.addTopLevelItem(item);
  }
  // Compared as numbers, 10 comes after 3.5; as text it would come first.
  CListItemSorter(list, 0).Sort(true, kSortDecimal);
  // 1.7 and 1.2 are less than 1 apart: equal, kept in their order.
  EXPECT_EQ(Column(list, 0), (std::vector<QString>{"1.7", "1.2", "3.5", "10"}));
  EXPECT_EQ(list.topLevelItem(3)->data(0, Qt::UserRole).toInt(), 3);
  // Only the whole parts count here: 10, 3, 1 and 1. The two equal rows stay as the sort before
  // left them, even though the order is now descending.
  CListItemSorter(list, 0).Sort(false, kSortInteger);
  EXPECT_EQ(Column(list, 0), (std::vector<QString>{"10", "3.5", "1.7", "1.2"}));

  QTreeWidget dated;
  dated.setColumnCount(1);
  // The dates differ by one second each, so a comparison that stopped at the day or the minute
  // would leave them in the order they were added.
  for (const char* text : {"19 Dec 2026 09:50:29", "19 Dec 2026 09:50:27", "19 Dec 2026 09:50:28"})
    dated.addTopLevelItem(new QTreeWidgetItem(QStringList{text}));
  CListItemSorter(dated, 0).Sort(false, kSortDateTime);
  EXPECT_EQ(Column(dated, 0), (std::vector<QString>{"19 Dec 2026 09:50:29", "19 Dec 2026 09:50:28",
                                                    "19 Dec 2026 09:50:27"}));
}

}  // namespace
}  // namespace skinctl
