// The skinned widgets under Qt input: the combo's face, the scroll bar's
// repeat timers, the numeric spin edit's keys and layout, the splash window,
// the control builder's fonts and placements, and the font table.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>

#include "platform/facekit/facekit.h"
#include "platform/facekit/tests/test_support.h"
#include "skinctl/builder_font.h"
#include "skinctl/color_label.h"
#include "skinctl/num_edit.h"
#include "skinctl/num_spin_edit.h"
#include "skinctl/skin_combo_box.h"
#include "skinctl/skin_ctrl_builder.h"
#include "skinctl/skin_edit.h"
#include "skinctl/skin_scroll_bar.h"
#include "skinctl/spin.h"
#include "skinctl/splash_screen_ex.h"

namespace skinctl {
namespace {

using facekit_test::TempDir;

class SkinWidgets : public ::testing::Test {
 protected:
  void SetUp() override { facekit_test::App(); }
};

// Runs the event loop for at least the given time. Qt timers fire only while events are processed,
// so a plain sleep would let the widgets' timers stand still.
void PumpFor(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Grabs the widget and drops the alpha byte, so that results compare as plain 0xRRGGBB.
QRgb Pixel(QWidget& widget, QPoint p) { return widget.grab().toImage().pixel(p) & 0xFFFFFF; }

TEST_F(SkinWidgets, ComboPaintsA24PixelFaceAndTurnsGreyWhileDisabled) {
  QWidget parent;
  parent.resize(200, 200);
  parent.setStyleSheet("background: #00FF00");
  CSkinComboBox combo;
  // The height of 120 includes the dropped list. Only the top 24 pixels are painted as the face,
  // and the rest must let the parent show through.
  combo.Create(QRect(0, 0, 120, 120), &parent, 7);
  combo.addItem("One");
  parent.show();
  EXPECT_EQ(combo.height(), 120);
  const QImage shot = parent.grab().toImage();
  EXPECT_EQ(shot.pixel(40, 12) & 0xFFFFFF, 0xFFFFFFu);  // the face
  EXPECT_EQ(shot.pixel(40, 60) & 0xFFFFFF, 0x00FF00u);  // the parent below it
  combo.setEnabled(false);
  EXPECT_EQ(Pixel(parent, {40, 12}), 0xA0A8CBu);  // COLORREF 0xCBA8A0
  combo.setEnabled(true);
  EXPECT_EQ(Pixel(parent, {40, 12}), 0xFFFFFFu);

  // A value of 3 is still accepted and 4 is refused.
  EXPECT_FALSE(combo.SetFrame(0, 4));
  EXPECT_TRUE(combo.SetFrame(0, 3));
  // A null picture fails and leaves the combo in the mode without a normal image.
  EXPECT_FALSE(combo.SetBitmaps(QImage(), nullptr, nullptr, nullptr));
  EXPECT_EQ(combo.Mode(), CSkinComboBox::kNoNormalImage);
  // Only a normal image: pressed, the arrow shows the same image.
  QImage skin(40, 30, QImage::Format_RGB32);
  skin.fill(Qt::blue);
  const QRect normal(0, 0, 17, 22);
  ASSERT_TRUE(combo.SetBitmaps(skin, &normal, nullptr, nullptr));
  const QPoint arrow = combo.ArrowRect().center();
  const QRgb before = Pixel(combo, arrow);
  // The press is at the left end of the face, away from the arrow's centre, and still counts as
  // pressing the arrow.
  QTest::mousePress(&combo, Qt::LeftButton, {}, QPoint(10, 5));
  EXPECT_TRUE(combo.ArrowPressed());
  EXPECT_EQ(Pixel(combo, arrow), before);
  EXPECT_EQ(before, 0x0000FFu);
  QTest::mouseRelease(&combo, Qt::LeftButton, {}, QPoint(10, 5));
  EXPECT_FALSE(combo.ArrowPressed());
}

// A list of 100 lines seen through the bar.
class FakeOwner : public ScrollOwner {
 public:
  // Stands in for the list on the other side of the bar. The bar asks for position and limit to
  // place its thumb, and reports each step back; the position is held between 0 and 100, and the
  // steps are logged in the order they come.
  int ScrollPosition(Qt::Orientation) const override { return pos; }
  int ScrollLimit(Qt::Orientation) const override { return 100; }
  void ScrollStep(Qt::Orientation, Step step) override {
    steps.push_back(step);
    // Indexed by Step, so the order must be that of the enum: line back, line forward, page back,
    // page forward.
    const int delta[] = {-1, 1, -10, 10};
    pos = std::clamp(pos + delta[step], 0, 100);
  }
  void ScrollBy(Qt::Orientation, int amount) override { pos = std::clamp(pos + amount, 0, 100); }
  int pos = 50;
  std::vector<Step> steps;
};

TEST_F(SkinWidgets, ScrollBarRepeatsAHeldArrowAndPagesOnTheTrack) {
  QWidget parent;
  parent.resize(100, 300);
  FakeOwner owner;
  QImage image(12, 12, QImage::Format_RGB32);
  image.fill(Qt::gray);
  CSkinScrollBar bar;
  ASSERT_TRUE(bar.Create(0x50020101, QRect(0, 0, 15, 200), &parent, &owner, image, image, image,
                         image));
  parent.show();
  // The bar reads the owner's position here: 50 of 100 on a 200 pixel bar puts the thumb at 88.
  bar.SyncToOwner();
  EXPECT_EQ(bar.Thumb(), 88);

  // Pressing an arrow does not step at once; it only starts the delay before the repeat.
  QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(7, 5));  // the upper arrow
  EXPECT_TRUE(owner.steps.empty());
  PumpFor(120);
  EXPECT_TRUE(owner.steps.empty()) << "a step before the 150 ms delay";
  PumpFor(330);  // 450 ms: the repeat has stepped at about 250, 350 and 450 ms
  // The count is kept as a range, because timers may come late on a busy machine. The exact check
  // after the release is relative to it.
  const size_t repeated = owner.steps.size();
  EXPECT_GE(repeated, 1u);
  EXPECT_LE(repeated, 3u);
  QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(7, 5));
  ASSERT_EQ(owner.steps.size(), repeated + 1);  // one more on release over the arrow
  for (ScrollOwner::Step step : owner.steps) EXPECT_EQ(step, ScrollOwner::kLineBack);
  PumpFor(150);
  EXPECT_EQ(owner.steps.size(), repeated + 1) << "the repeat goes on after the release";

  // A press on the track below the thumb pages down at once.
  owner.steps.clear();
  // y 160 lies below the thumb, which ends at 113 or higher after the steps back, and above the
  // lower arrow, which starts at 175.
  QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(7, 160));
  ASSERT_EQ(owner.steps.size(), 1u);
  EXPECT_EQ(owner.steps[0], ScrollOwner::kPageForward);
  QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(7, 160));
}

TEST_F(SkinWidgets, NumSpinEditStepsByKeysAndHidesTheSpinWhenNarrow) {
  QWidget parent;
  CNumSpinEdit edit;
  ASSERT_TRUE(edit.Create(QRect(0, 0, 80, 24), &parent, 5));
  edit.SetStep(1.0f);
  edit.SetValue(3);
  parent.show();
  // The spin takes the last 16 pixels: 80 - 16 = 64.
  EXPECT_EQ(edit.Spin().geometry(), QRect(64, 0, 16, 24));
  // A page key moves by ten steps: 3 becomes 13, and two pages down give -7, since no range is
  // set.
  QTest::keyClick(&edit.Edit(), Qt::Key_PageUp);
  EXPECT_EQ(edit.Edit().text(), "13");
  QTest::keyClick(&edit.Edit(), Qt::Key_PageDown);
  QTest::keyClick(&edit.Edit(), Qt::Key_PageDown);
  EXPECT_EQ(edit.Edit().text(), "-7");

  // The sign keys and the caret rule, typed.
  edit.Edit().setText("5");
  QTest::keyClick(&edit.Edit(), '-');
  EXPECT_EQ(edit.Edit().text(), "-5");
  QTest::keyClick(&edit.Edit(), '+');
  EXPECT_EQ(edit.Edit().text(), "5");
  QTest::keyClick(&edit.Edit(), '+');
  EXPECT_EQ(edit.Edit().text(), "5");
  edit.Edit().setText("12");
  edit.Edit().setCursorPosition(0);
  // Both keys must be refused: the digit because the caret stands in front of the number, the
  // letter wherever it is typed.
  QTest::keyClick(&edit.Edit(), '7');
  QTest::keyClick(&edit.Edit(), 'x');
  EXPECT_EQ(edit.Edit().text(), "12");
  edit.Edit().setCursorPosition(2);
  QTest::keyClick(&edit.Edit(), '7');
  EXPECT_EQ(edit.Edit().text(), "127");

  // The spin's upper half raises the value by a step at the press.
  edit.SetValue(3);
  // The spin is 24 pixels high, so y 3 is in its upper half.
  QTest::mousePress(&edit.Spin(), Qt::LeftButton, {}, QPoint(8, 3));
  QTest::mouseRelease(&edit.Spin(), Qt::LeftButton, {}, QPoint(8, 3));
  EXPECT_EQ(edit.Edit().text(), "4");

  // At 25 pixels there is no room for both: the edit takes the full width and the spin shrinks to
  // nothing.
  edit.resize(25, 24);
  EXPECT_EQ(edit.Edit().geometry(), QRect(0, 0, 25, 24));
  EXPECT_EQ(edit.Spin().width(), 0);
}

TEST_F(SkinWidgets, SplashHidesOnAKeyThatReachesNoOtherWidget) {
  QLineEdit other;
  other.show();
  // QPointer turns null once the object is deleted, which lets the end of the test see that
  // Destroy really removed it.
  QPointer<CSplashScreenEx> splash = new CSplashScreenEx;
  ASSERT_TRUE(splash->Create(nullptr, "Loading", 0, kSplashHideOnInput | kSplashCenterScreen));
  QImage picture(320, 240, QImage::Format_RGB32);
  picture.fill(Qt::darkBlue);
  ASSERT_TRUE(splash->SetBitmap(picture));
  // A failed load must not clear what is already set; the text area and the window size checked
  // next still come from the 320 x 240 picture.
  EXPECT_FALSE(splash->SetBitmapFile("/nonexistent/splash.bmp"));  // keeps the picture
  EXPECT_EQ(splash->TextRect(), QRect(0, 0, 320, 240));
  splash->Show();
  EXPECT_EQ(splash->size(), QSize(320, 240));
  PumpFor(50);
  EXPECT_TRUE(splash->isVisible()) << "time-out 0 hides nothing";
  // The key both hides the splash and is used up by it, so the line edit that is shown as well
  // stays empty.
  QTest::keyClick(splash.data(), Qt::Key_A);
  EXPECT_FALSE(splash->isVisible());
  EXPECT_TRUE(other.text().isEmpty());

  // A second splash of the process works as the first did; a click hides
  // it, and Destroy leaves no object behind.
  QPointer<CSplashScreenEx> second = new CSplashScreenEx;
  ASSERT_TRUE(second->Create(nullptr, "", 0, kSplashHideOnInput));
  ASSERT_TRUE(second->SetBitmap(picture));
  second->Show();
  QTest::mouseClick(second.data(), Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_FALSE(second->isVisible());

  // Without the style, a press drags the splash.
  QPointer<CSplashScreenEx> dragged = new CSplashScreenEx;
  ASSERT_TRUE(dragged->Create(nullptr, "", 0, 0));
  ASSERT_TRUE(dragged->SetBitmap(picture));
  dragged->Show();
  const QPoint start = dragged->pos();
  QTest::mousePress(dragged.data(), Qt::LeftButton, {}, QPoint(10, 10));
  // A move event built by hand, with the left button held, which is what makes it a drag. The
  // pointer goes from 10, 10 to 40, 30, so the window must follow by 30, 20.
  QMouseEvent move(QEvent::MouseMove, QPointF(40, 30), dragged->mapToGlobal(QPointF(40, 30)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(dragged.data(), &move);
  EXPECT_EQ(dragged->pos(), start + QPoint(30, 20));
  EXPECT_TRUE(dragged->isVisible());
  dragged->Destroy();
  splash->Destroy();
  second->Destroy();
  // Destroy defers the deletion. Those events are sent here by name, because processing ordinary
  // events does not carry them out at this level.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(splash.isNull());
  EXPECT_TRUE(second.isNull());
}

TEST_F(SkinWidgets, SplashTimesOutAndFadesOut) {
  QPointer<CSplashScreenEx> splash = new CSplashScreenEx;
  ASSERT_TRUE(splash->Create(nullptr, "Loading", 100, kSplashFadeIn | kSplashFadeOut));
  QImage picture(64, 48, QImage::Format_RGB32);
  picture.fill(Qt::darkBlue);
  ASSERT_TRUE(splash->SetBitmap(picture));
  splash->Show();
  EXPECT_TRUE(splash->isVisible());
  // Waits for the fade in, the 100 ms of showing and the fade out, with 300 ms to spare for late
  // timers.
  PumpFor(CSplashScreenEx::kFadeInMs + 100 + CSplashScreenEx::kFadeOutMs + 300);
  EXPECT_FALSE(splash->isVisible());
  splash->Destroy();
}

// A skin with a zero-height font for item 10 at 5,6-105,26, the spin and
// combo arrows, and a second item with a real font.
constexpr const char* kBuilderSkin = R"(
[Item10]
Rect=5,6,105,26
Font=DejaVu Sans,0
Colors=#000000,#102030
[Item11]
Rect=0,0,90,20
Font=DejaVu Sans,14
[Item175]
Image1=0,0,16,11
Image2=16,0,32,11
[Item176]
Image1=0,11,16,22
Image2=16,11,32,22
[Item177]
Image1=32,0,50,20
Image2=50,0,68,20
)";

// Builds four kinds of control from item 10, whose font has a height of 0, and one more edit from
// item 11 with a proper font. The first edit and the spin edit must get the fallback font, while
// the last edit keeps the skin's own.
TEST_F(SkinWidgets, BuilderFallsBackFromAZeroHeightFontExceptForLabels) {
  TempDir dir;
  QImage(100, 50, QImage::Format_RGB32).save(QString::fromStdString((dir.path() / "b.bmp").string()));
  // The picture's path is passed explicitly here. At 100 x 50 it is large enough for the arrow
  // images, which reach to x 68 and y 22.
  ASSERT_GT(facekit::LoadSkin(dir.Write("b.ini", kBuilderSkin), dir.path() / "b.bmp"), 0);
  const QImage skin = facekit::GetSkinBitmap(10);
  // Declared before the controls so that it is destroyed after them. The controls are local
  // objects, and a parent that went first would try to delete them as its children.
  QWidget dialog;
  CSkinCtrlBuilder builder;
  CSkinComboBox combo;
  CSkinEdit edit;
  CNumSpinEdit spin;
  CColorLabel label;
  EXPECT_TRUE(builder.CreateCombo(&dialog, skin, 10, 21, combo));
  EXPECT_TRUE(builder.CreateEdit(&dialog, 10, 22, edit));
  EXPECT_TRUE(builder.CreateNumSpinEdit(&dialog, skin, 10, spin));
  EXPECT_TRUE(builder.CreateLabel(&dialog, 10, 23, label));

  EXPECT_EQ(combo.geometry(), QRect(5, 6, 100, 120));  // 20 high and the dropped list
  // All the arrow images were found in the skin, so the combo does not draw its own face without
  // them.
  EXPECT_EQ(combo.Mode(), CSkinComboBox::kSkinImages);
  EXPECT_EQ(edit.geometry(), QRect(5, 6, 100, 20));
  const QFont fallback = facekit::ToQFont(FallbackFont());
  EXPECT_EQ(edit.font().pixelSize(), fallback.pixelSize());
  EXPECT_EQ(spin.Edit().font().pixelSize(), fallback.pixelSize());
  EXPECT_EQ(spin.Spin().Mode(), CSpin::kSkinImages);
  // The item is 100 pixels wide and the spin takes the last 16, hence 84.
  EXPECT_EQ(spin.Spin().geometry(), QRect(84, 0, 16, 20));
  // The second of the item's colours is the background, the first the text colour.
  EXPECT_EQ(label.BackColor(), facekit::MakeColorRef(0x10, 0x20, 0x30));
  EXPECT_EQ(label.TextColor(), 0u);

  CSkinEdit fonted;
  builder.CreateEdit(&dialog, 11, 24, fonted);
  EXPECT_EQ(fonted.font().pixelSize(), 14);
}

// A face that is not available is replaced by DejaVu Sans whatever its kind, while DejaVu Sans
// Mono is known and stays as it is.
TEST(FontTable, FacesThatAreNotInstalledBecomeTheSkinsDejaVuFaces) {
  const struct {
    const char* asked;
    const char* used;
  } cases[] = {{"System", "DejaVu Sans"},
               {"Sevenet 7", "DejaVu Sans"},
               {"impact", "DejaVu Sans"},
               {"Arial", "DejaVu Sans"},
               {"DejaVu Sans Mono", "DejaVu Sans Mono"}};
  for (const auto& c : cases) {
    facekit::LogFont font;
    font.faceName = c.asked;
    font.height = 12;
    EXPECT_EQ(facekit::ToQFont(font).family().toStdString(), c.used) << c.asked;
  }
}

}  // namespace
}  // namespace skinctl
