/*
 * Runs the skin library against a small five-item skin written to a temporary folder. The
 * functions under test take item and text numbers but no skin object, so the loaded skin is state
 * that the whole process shares. The fixture therefore loads its skin again before each of its
 * tests, which then check texts, rectangles, hit tests, drawing and repainting. Expected colours
 * come from the bitmap, red for x below 50 and blue from there on, so a drawn pixel tells which
 * image was used.
 */
#include "platform/facekit/facekit.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QWidget>

#include "platform/facekit/list_images.h"
#include "platform/facekit/skin_access.h"
#include "platform/facekit/tests/test_support.h"

namespace facekit {
namespace {

using facekit_test::TempDir;

class FaceKitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The application object must exist before a test creates a widget or draws text.
    facekit_test::App();
    ini_ = facekit_test::WriteTestSkin(dir_);
    // A fatal failure in SetUp keeps the test body from running against some other skin.
    ASSERT_EQ(LoadSkin(ini_), 5);  // items 1-5; [ItemX] is no item
  }
  // Lives as long as the test, so the skin can be loaded a second time from the same folder.
  TempDir dir_;
  std::filesystem::path ini_;
};

TEST_F(FaceKitTest, TextsAndMessagesByNumber) {
  EXPECT_EQ(GetText(1), "First");
  // The file holds a backslash and an n; the line break comes from unescaping.
  EXPECT_EQ(GetText(2), "Two\nlines");
  EXPECT_EQ(GetSkinText(3), "  padded  ");  // \s keeps blanks at the ends
  EXPECT_FALSE(GetText(999));
  EXPECT_EQ(GetSkinText(999), "");
  EXPECT_EQ(GetMessageText(78), "Administrator needed");
  // Text 1 exists but message 1 does not: the two tables are numbered separately.
  EXPECT_EQ(GetMessageText(1), "");
}

TEST_F(FaceKitTest, GettersFillOrLeaveTheCallersDefaults) {
  QRect rect(1, 2, 3, 4);
  EXPECT_TRUE(GetItemRect(2, rect));
  // The file gives edges, 10,10,30,20, so the width is 30 - 10 = 20 and the height 20 - 10 = 10.
  EXPECT_EQ(rect, QRect(10, 10, 20, 10));
  rect = QRect(1, 2, 3, 4);
  EXPECT_FALSE(GetItemRect(4, rect));   // no placement
  EXPECT_FALSE(GetItemRect(5, rect));   // malformed placement
  EXPECT_FALSE(GetItemRect(42, rect));  // no such item
  // Three failed calls in a row have left the caller's rectangle as it was.
  EXPECT_EQ(rect, QRect(1, 2, 3, 4));

  EXPECT_TRUE(GetItemImageRect(2, kImagePressed, rect));
  EXPECT_EQ(rect, QRect(60, 0, 20, 10));
  rect = QRect();
  EXPECT_FALSE(GetItemImageRect(4, kImageNormal, rect));  // reached outside the bitmap
  EXPECT_FALSE(GetItemImageRect(2, 77, rect));
  EXPECT_TRUE(rect.isNull());

  ColorRef first = 0, second = 0xFFFFFF;
  // Item 5 has a five-digit colour; neither output may change, not even the first.
  EXPECT_FALSE(GetItemColors(5, first, second));
  EXPECT_EQ(first, 0u);
  EXPECT_EQ(second, 0xFFFFFFu);
  EXPECT_TRUE(GetItemColors(3, first, second));
  EXPECT_EQ(first, MakeColorRef(0, 255, 0));
  EXPECT_EQ(second, MakeColorRef(0x10, 0x20, 0x30));

  LogFont font;
  EXPECT_FALSE(GetItemFont(5, font));
  EXPECT_EQ(font.height, 0);  // stays "no font" for the fall-back rule
  EXPECT_TRUE(GetItemFont(3, font));
  EXPECT_EQ(font.height, 14);
  EXPECT_EQ(font.weight, 700);
}

TEST_F(FaceKitTest, HitTestAndHandles) {
  EXPECT_TRUE(HitTest(2, {10, 10}));
  // The last pixel inside: x runs from 10 to 29 and y from 10 to 19.
  EXPECT_TRUE(HitTest(2, {29, 19}));
  EXPECT_FALSE(HitTest(2, {30, 15}));  // right and bottom edges are outside
  EXPECT_FALSE(HitTest(2, {15, 20}));
  EXPECT_FALSE(HitTest(4, {0, 0}));
  EXPECT_NE(FindItemHandle(2), 0);
  EXPECT_EQ(IsItemHandle(FindItemHandle(2)), 1);
  EXPECT_EQ(FindItemHandle(42), 0);
  // 0 is what a failed search returns, so it must not pass as a handle.
  EXPECT_EQ(IsItemHandle(0), 0);
  EXPECT_EQ(ItemCount(), 5);
  EXPECT_TRUE(IsSkinReady());
  EXPECT_EQ(GetSkinBitmap(1).size(), QSize(100, 50));
  EXPECT_TRUE(GetSkinBitmap(42).isNull());
  QImage pressed = CutItemImage(2, kImagePressed);
  EXPECT_EQ(pressed.size(), QSize(20, 10));
  // The pressed image starts at x = 60, in the blue half.
  EXPECT_EQ(pressed.pixelColor(0, 0), QColor(Qt::blue));
  EXPECT_TRUE(CutItemImage(2, kImageBackground).isNull());
}

TEST_F(FaceKitTest, LoginImagesFallBackToTheBackground) {
  QRect rect;
  EXPECT_TRUE(GetLoginImageRect(2, 1, rect));
  EXPECT_EQ(rect, QRect(60, 0, 20, 10));
  EXPECT_TRUE(GetLoginImageRect(2, 0, rect));
  EXPECT_EQ(rect, QRect(0, 0, 20, 10));
  // Item 1 has no Image1, so state 1 gets its 40 by 30 image instead.
  EXPECT_TRUE(GetLoginImageRect(1, 1, rect));
  EXPECT_EQ(rect, QRect(0, 0, 40, 30));
  EXPECT_FALSE(GetLoginImageRect(1, 2, rect));
}

// A failed load returns 0, records its reason and leaves the loaded skin in use. The "no items"
// case has a text 1 of its own, "x", so still reading "First" shows that nothing of the failed
// file was taken over. That case also names a bitmap that is not in its folder, yet expects
// kNoItems: missing items are reported ahead of a missing bitmap.
TEST_F(FaceKitTest, FailedLoadsKeepThePreviousSkin) {
  struct Case {
    const char* name;
    std::string ini;
    bool withBitmap;
    LoadResult result;
  };
  const Case cases[] = {
      {"no description", "", true, LoadResult::kNoDescription},
      {"no items", "[Skin]\nBitmap=test.bmp\n[Text]\n1=x\n", true, LoadResult::kNoItems},
      {"no bitmap", "[Item1]\nRect=0,0,1,1\n", false, LoadResult::kNoBitmap},
      {"bitmap outside the folder", "[Skin]\nBitmap=../../etc/passwd\n[Item1]\n", true,
       LoadResult::kNoBitmap},
  };
  for (const Case& c : cases) {
    TempDir dir;
    if (c.withBitmap) dir.Write("other.bmp", "not a picture");
    std::filesystem::path ini = dir.path() / "other.ini";
    // With an empty text no file is written, so the path leads nowhere.
    if (!c.ini.empty()) dir.Write("other.ini", c.ini);
    EXPECT_EQ(LoadSkin(ini), 0) << c.name;
    EXPECT_EQ(LoadError(), c.result) << c.name;
    EXPECT_EQ(GetText(1), "First") << c.name;
  }
  // A bitmap that does not decode fails as well.
  TempDir dir;
  dir.Write("bad.bmp", "BM garbage");
  EXPECT_EQ(LoadSkin(dir.Write("bad.ini", "[Item1]\nRect=0,0,1,1\n")), 0);
  EXPECT_EQ(LoadError(), LoadResult::kNoBitmap);
  // An explicit bitmap path wins over the description's.
  EXPECT_EQ(LoadSkin(ini_, dir_.path() / "test.bmp"), 5);
  // A successful load replaces the error left by the failures above.
  EXPECT_EQ(LoadError(), LoadResult::kLoaded);
}

QColor Pixel(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

TEST_F(FaceKitTest, DrawingLooksAndFrames) {
  QImage canvas(60, 40, QImage::Format_RGB32);
  canvas.fill(Qt::white);
  {
    QPainter p(&canvas);
    EXPECT_TRUE(DrawItem(2, p, Look::Pressed));
  }
  EXPECT_EQ(Pixel(canvas, 15, 15), QColor(Qt::blue));
  EXPECT_EQ(Pixel(canvas, 9, 9), QColor(Qt::white));  // only the placement is drawn
  {
    QPainter p(&canvas);
    EXPECT_TRUE(DrawItem(2, p, LookOfDrawState(1)));
    // Item 1 covers 0,0 to 39,29 and so item 2 as well; the pixel checked below shows this later
    // draw.
    EXPECT_TRUE(DrawItem(1, p, LookOfDrawState(0)));  // a background has no pressed image
    EXPECT_FALSE(DrawItem(4, p, Look::Normal));        // no placement
    EXPECT_FALSE(DrawItemFrame(2, p, QRect(0, 0, 20, 10), 4));
  }
  EXPECT_EQ(Pixel(canvas, 15, 15), QColor(Qt::red));

  QImage frame(20, 10, QImage::Format_RGB32);
  // Frames 0 to 3 alternate between the pressed (blue) and normal (red) image. They go to the
  // given rectangle, not to the item's placement at 10,10, so pixel 5,5 is covered.
  for (auto [number, color] : {std::pair{0, QColor(Qt::blue)}, {1, QColor(Qt::red)},
                               {2, QColor(Qt::blue)}, {3, QColor(Qt::red)}}) {
    // Wiped each time, so that the colour of the frame before cannot satisfy the check.
    frame.fill(Qt::white);
    QPainter p(&frame);
    EXPECT_TRUE(DrawItemFrame(2, p, frame.rect(), number));
    p.end();
    EXPECT_EQ(Pixel(frame, 5, 5), color) << number;
  }
}

TEST_F(FaceKitTest, ItemTextUsesTheItemsColourAndAlignment) {
  QImage canvas(100, 20, QImage::Format_RGB32);
  canvas.fill(Qt::black);
  {
    QPainter p(&canvas);
    EXPECT_TRUE(DrawItemText(3, p, "WWWW"));
  }
  int green = 0, rightHalf = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 100; ++x) {
      QColor c = canvas.pixelColor(x, y);
      // Counts only nearly pure green, which leaves out dim edge pixels. The comma puts both
      // counters under the if; rightHalf counts from x = 70 on.
      if (c.green() > 200 && c.red() < 60) ++green, rightHalf += x >= 70;
    }
  // Proves that text was drawn at all; an empty canvas would pass the next check.
  EXPECT_GT(green, 20);
  EXPECT_EQ(rightHalf, 0);  // left aligned
}

TEST_F(FaceKitTest, RepaintItemSetsTheShownLook) {
  QWidget window;
  window.resize(40, 30);
  EXPECT_EQ(ShownLook(2), Look::Normal);
  EXPECT_TRUE(RepaintItem(2, window, LookOfRepaintState(1)));
  EXPECT_EQ(ShownLook(2), Look::Pressed);
  // The window given in the call above was used for that call only.
  EXPECT_FALSE(RepaintItem(2, Look::Normal));  // no window attached
  AttachWindow(2, &window);
  EXPECT_TRUE(RepaintItem(2, LookOfRepaintState(0)));
  EXPECT_EQ(ShownLook(2), Look::Normal);
  EXPECT_FALSE(RepaintItem(4, window, Look::Pressed));
  // The window ends with this test while the library's state lives on, so it is detached first.
  AttachWindow(2, nullptr);
}

TEST(SkinText, CutsAt511BytesOnACharacterBoundary) {
  facekit_test::App();
  TempDir dir;
  facekit_test::TestBitmap().save(QString::fromStdString((dir.path() / "t.bmp").string()), "BMP");
  std::string longText;
  // 600 bytes, well over the limit. Byte 511 would be the first half of the 256th character, so
  // the cut falls back to 510, which is 255 whole characters.
  for (int i = 0; i < 300; ++i) longText += "\xC5\x81";  // "Ł", two bytes each
  ASSERT_GT(LoadSkin(dir.Write("t.ini", "[Item1]\n[Text]\n7=" + longText + "\n")), 0);
  std::string text = GetSkinText(7);
  EXPECT_EQ(text.size(), 510u);
  EXPECT_EQ(text, longText.substr(0, 510));
}

TEST(ListImages, TwelveRectanglesAtFixedOffsets) {
  ListImages parts = CutListImages({100, 200});
  // QRect built from two points includes both, so this part is 12 wide and 21 high.
  EXPECT_EQ(parts[kListUpArrow], QRect(QPoint(100, 200), QPoint(111, 220)));
  EXPECT_EQ(parts[kListHTrack], QRect(QPoint(100, 261), QPoint(100, 272)));
  EXPECT_EQ(parts[kListCorner], QRect(QPoint(100, 276), QPoint(111, 287)));
  QRect all;
  // A null QRect is neutral in a union, so the result is the bounding box of the parts.
  for (const QRect& r : parts) all |= r;
  EXPECT_EQ(all, QRect(100, 200, kListImageWidth, kListImageHeight));
}

}  // namespace
}  // namespace facekit
