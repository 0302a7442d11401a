// The base pieces of the skinned controls: dialog helpers, the static
// bitmap, the colour label and the memory drawing context, and a dialog
// built from the default skin, grabbed to a picture.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include "skinctl/color_label.h"
#include "skinctl/dialog_items.h"
#include "platform/facekit/facekit.h"
#include "skinctl/memory_dc.h"
#include "platform/facekit/skin_access.h"
#include "skinctl/skin_static.h"
#include "platform/facekit/tests/test_support.h"

namespace skinctl {
namespace {

using namespace facekit;

using facekit_test::TempDir;

class SkinControls : public ::testing::Test {
 protected:
  void SetUp() override { facekit_test::App(); }
};

// The dialog takes its size from the item's Image5 rectangle and is then centred in its parent.
// Item 8 has only an Image2, so it gives no size and the call fails.
TEST_F(SkinControls, CenterDialogBySkinRectUsesTheBackgroundImage) {
  TempDir dir;
  // LoadSkin gets only the path of the ini, so the picture is stored first, beside it and under
  // the same stem.
  QImage(400, 300, QImage::Format_RGB32).save(QString::fromStdString((dir.path() / "c.bmp").string()));
  ASSERT_GT(LoadSkin(dir.Write("c.ini", "[Item9]\nImage5=0,0,400,300\n[Item8]\nImage2=0,0,4,4\n")), 0);
  QWidget parent;
  parent.setGeometry(0, 0, 801, 601);
  QWidget dialog(&parent);
  EXPECT_TRUE(CenterDialogBySkinRect(dialog, 9));
  // Half pixels are dropped: (801 - 400) / 2 = 200 and (601 - 300) / 2 = 150.
  EXPECT_EQ(dialog.geometry(), QRect(200, 150, 400, 300));
  // An odd geometry, set so that the last check can tell that the failed calls moved nothing.
  dialog.setGeometry(1, 2, 3, 4);
  EXPECT_FALSE(CenterDialogBySkinRect(dialog, 8));  // no background image
  // Without a parent there is nothing to centre in, although item 9 itself is good.
  QWidget orphan;
  EXPECT_FALSE(CenterDialogBySkinRect(orphan, 9));
  EXPECT_EQ(dialog.geometry(), QRect(1, 2, 3, 4));
}

// The helpers work on plain Qt widgets: SetControlId tags a child, and each later call looks it up
// in the dialog by that number.
TEST_F(SkinControls, DialogItemsAreFoundByControlId) {
  QWidget dialog;
  auto* edit = new QLineEdit(&dialog);
  auto* check = new QCheckBox(&dialog);
  auto* combo = new QComboBox(&dialog);
  auto* button = new QPushButton(&dialog);
  SetControlId(*edit, 1001);
  SetControlId(*check, 1002);
  SetControlId(*combo, 1003);
  SetControlId(*button, 1004);

  // A missing item answers -1, which keeps it apart from an unchecked one with 0.
  EXPECT_EQ(GetButtonCheck(dialog, 999), -1);
  EXPECT_EQ(GetButtonCheck(dialog, 1002), 0);
  SetButtonCheck(dialog, 1002, 1);
  EXPECT_EQ(GetButtonCheck(dialog, 1002), 1);
  SetButtonCheck(dialog, 1004, 1);  // a push button does not check
  EXPECT_EQ(GetButtonCheck(dialog, 1004), 0);

  SetItemTextRedraw(dialog, 1001, "12ab");
  // The number is read from the leading digits and stops at the first letter.
  EXPECT_EQ(GetItemInt(dialog, 1001), 12);
  // Room for two characters and the closing zero: "12ab" is cut to "12", and the returned count
  // leaves the zero out.
  char buffer[3];
  EXPECT_EQ(GetItemTextBuf(dialog, 1001, buffer, sizeof buffer), 2);
  EXPECT_STREQ(buffer, "12");
  EXPECT_EQ(GetItemTextBuf(dialog, 999, buffer, sizeof buffer), 0);
  SetItemText(dialog, 1004, "OK");
  EXPECT_EQ(GetItemText(dialog, 1004), "OK");

  // The result is the index of the new entry. A missing combo gives 0 as well, the same number as
  // the first entry.
  EXPECT_EQ(AddComboNumber(dialog, 1003, 7), 0);
  EXPECT_EQ(AddComboNumber(dialog, 1003, 42), 1);
  EXPECT_EQ(AddComboNumber(dialog, 999, 1), 0);
  SetComboSelection(dialog, 1003, 1);
  EXPECT_EQ(GetItemText(dialog, 1003), "42");

  EnableItemRedraw(dialog, 1001, false);
  EXPECT_FALSE(edit->isEnabled());
  // A child of a hidden parent never counts as visible, so the dialog must be shown before
  // ShowItem can be checked.
  dialog.show();
  ShowItem(dialog, 1002, false);
  EXPECT_FALSE(check->isVisible());
  ShowItem(dialog, 1002, true);
  EXPECT_TRUE(check->isVisible());
}

TEST_F(SkinControls, ColorLabelFormatsAndTransparentRedraw) {
  QWidget parent;  // before the labels: they leave it when they go
  CColorLabel left, odd;
  // The last two arguments of Create are the mode and the alignment. Mode 2 is opaque and 1
  // transparent; alignment 1 is left and centred vertically, while 4 is no known alignment and
  // leaves the format flags at 0.
  ASSERT_TRUE(left.Create("x", QRect(0, 0, 50, 20), &parent, 5, false, 2, 1));
  EXPECT_EQ(left.TextFormat(), int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine));
  EXPECT_EQ(left.LabelMode(), CColorLabel::kOpaque);
  ASSERT_TRUE(odd.Create("y", QRect(0, 0, 50, 20), &parent, 6, false, 1, 4));
  EXPECT_EQ(odd.TextFormat(), 0);
  EXPECT_EQ(odd.LabelMode(), CColorLabel::kTransparent);
  SetLabelText(parent, 6, "changed", false);
  EXPECT_EQ(odd.Text(), "changed");
  // Giving a label a background colour makes it opaque, even one created as transparent.
  odd.SetBackColor(0x123456, false);
  EXPECT_EQ(odd.LabelMode(), CColorLabel::kOpaque);
  EXPECT_EQ(odd.TextColor(), 0u);  // no operation changes the text colour
}

// A transparent label over a green parent: after a shorter text no pixel of
// the longer one is left.
TEST_F(SkinControls, TransparentLabelLeavesNoTraceOfALongerText) {
  QWidget parent;
  parent.resize(200, 30);
  QPalette palette;
  palette.setColor(QPalette::Window, Qt::green);
  parent.setPalette(palette);
  parent.setAutoFillBackground(true);
  CColorLabel label;
  ASSERT_TRUE(label.Create("WWWWWWWWWWWWWWWW", QRect(0, 0, 200, 30), &parent, 1, false, 1, 1));
  parent.show();
  // Sixteen letters are replaced by one. A transparent label does not fill its own background, so
  // the parent has to repaint below it; from x 60 on, past the single letter, only green may
  // remain.
  label.SetText("W", true);
  QImage shot = parent.grab().toImage();
  for (int y = 0; y < 30; ++y)
    for (int x = 60; x < 200; ++x)
      ASSERT_EQ(shot.pixelColor(x, y), QColor(Qt::green)) << x << "," << y;
}

TEST_F(SkinControls, SkinStaticNeedsAnImage) {
  QWidget parent;
  CSkinStatic none, some;
  // A null image fails before the widget is attached, so it still has no parent afterwards.
  EXPECT_FALSE(none.Create(QRect(0, 0, 10, 10), &parent, QImage()));
  EXPECT_EQ(none.parentWidget(), nullptr);
  QImage image(2, 2, QImage::Format_RGB32);
  image.fill(Qt::yellow);
  EXPECT_TRUE(some.Create(QRect(5, 5, 20, 20), &parent, image));
  // No id is passed to Create, and the control then answers with 0xFFFF.
  EXPECT_EQ(ControlId(some), 0xFFFF);
  // The image is only 2 x 2, yet the point at 10, 10 is yellow: it fills the whole 20 x 20 control
  // inside the frame.
  QImage shot = some.grab().toImage();
  EXPECT_EQ(shot.pixelColor(10, 10), QColor(Qt::yellow));
  EXPECT_EQ(shot.pixelColor(0, 0), QColor(0x4C, 0x55, 0x76));  // the frame
}

TEST_F(SkinControls, MemoryDCCopiesOnlyItsRectangleAtTheEnd) {
  QImage target(40, 40, QImage::Format_RGB32);
  target.fill(Qt::white);
  {
    QPainter screen(&target);
    {
      // The inner block ends the context before the painter it was made from, and its destructor
      // does the copying. Until then the target keeps its old pixels, and afterwards only x and y
      // from 10 to 19 are red.
      CMemoryDC dc(screen, QRect(10, 10, 10, 10));
      dc.fillRect(0, 0, 40, 40, Qt::red);  // beyond the rectangle: lost
      EXPECT_EQ(target.pixelColor(15, 15), QColor(Qt::white));  // not yet copied
    }
    // An empty rectangle leaves the context without an open painter, so callers can ask isActive
    // before they draw.
    CMemoryDC empty(screen, QRect(0, 0, 0, 5));
    EXPECT_FALSE(empty.isActive());
  }
  EXPECT_EQ(target.pixelColor(10, 10), QColor(Qt::red));
  EXPECT_EQ(target.pixelColor(19, 19), QColor(Qt::red));
  EXPECT_EQ(target.pixelColor(20, 20), QColor(Qt::white));
  EXPECT_EQ(target.pixelColor(9, 9), QColor(Qt::white));
}

// The export dialog of the default playback skin: background, a static
// bitmap and the status label, each at its skin position.
class SkinDialog : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    // Item 122 is the background and must be drawn first, or it would cover item 127. Qt paints
    // the child controls after this method, on top of both.
    QPainter p(this);
    DrawItem(122, p, LookOfDrawState(0));
    DrawItem(127, p);
  }
};

// Runs the whole path once with the real skin file: item rectangles, images, colours, font and
// text are read by item number, handed to the controls, and checked in the saved picture rather
// than in the widgets.
TEST_F(SkinControls, DialogBuiltFromSkinPositionsGrabsToPicture) {
  ASSERT_GE(LoadSkin(facekit_test::SkinFolder() / "searchSkin.ini"), 1);

  QWidget owner;
  owner.setGeometry(0, 0, 1024, 768);
  SkinDialog dialog(&owner);
  ASSERT_TRUE(CenterDialogBySkinRect(dialog, 122));
  EXPECT_EQ(dialog.size(), QSize(560, 420));
  EXPECT_EQ(dialog.pos(), QPoint((1024 - 560) / 2, (768 - 420) / 2));

  // Used twice, first for the static bitmap and then for the label. That is why the checks at the
  // end take the bitmap's place from the control itself.
  QRect place, image;
  ASSERT_TRUE(GetItemRect(124, place));
  ASSERT_TRUE(GetItemImageRect(124, kImageNormal, image));
  CSkinStatic picture;
  ASSERT_TRUE(picture.Create(place, &dialog, CutItemImage(124, kImageNormal)));

  ColorRef text = 0, back = 0xFFFFFF;
  ASSERT_TRUE(GetItemRect(126, place));
  ASSERT_TRUE(GetItemColors(126, text, back));
  LogFont font;
  ASSERT_TRUE(GetItemFont(126, font));
  CColorLabel label;
  ASSERT_TRUE(label.Create("", place, &dialog, 1055, false, 2, 2));
  label.SetFont(font, true);
  label.SetBackColor(back, true);
  label.SetText(GetSkinText(79), true);
  owner.show();

  QImage shot = dialog.grab().toImage();
  TempDir dir;
  const auto file = dir.path() / "export-dialog.png";
  ASSERT_TRUE(shot.save(QString::fromStdString(file.string())));
  // Setting this environment variable to a file path keeps a copy of the picture; the temporary
  // folder is not meant to outlast the test.
  if (const char* keep = std::getenv("FACEKIT_SHOT")) shot.save(keep);
  QImage reread(QString::fromStdString(file.string()));
  EXPECT_EQ(reread.size(), QSize(560, 420));
  // The label's background at its left edge, and the colour the skin gives.
  EXPECT_EQ(reread.pixelColor(place.left() + 2, place.center().y()),
            QColor(back & 0xFF, (back >> 8) & 0xFF, (back >> 16) & 0xFF));
  // A ColorRef holds red in its lowest byte, which is why the check above takes the colour apart
  // from the low end.
  EXPECT_EQ(back, MakeColorRef(0xD0, 0xD8, 0xE0));
  // The static bitmap shows the browse button's normal image.
  QRect browse = picture.geometry();
  EXPECT_EQ(reread.pixelColor(browse.center()),
            GetSkinBitmap(124).pixelColor(image.center()));
  // The label's text is drawn in black somewhere inside it.
  bool dark = false;
  // Scans the middle row of the label for a pixel with a brightness below 80. One is enough,
  // because the exact shape of the letters depends on the font.
  for (int x = place.left(); x < place.right(); ++x)
    dark |= reread.pixelColor(x, place.center().y()).value() < 80;
  EXPECT_TRUE(dark);
}

}  // namespace
}  // namespace skinctl
