// The skinned button as a user meets it: clicks, drags, double clicks, the
// radio group, and what a mask leaves visible.

#include "skinctl/skin_button.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include "platform/facekit/tests/test_support.h"
#include "skinctl/dialog_items.h"

namespace skinctl {
namespace {

// Holds a parent widget for the buttons of each test. The tests create buttons with new and never
// delete them, because the parent owns its children and destroys them with itself; the item
// helpers then reach the buttons through that parent by control id.
class SkinButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Qt needs the application object before the first widget is made.
    facekit_test::App();
    owner_ = std::make_unique<QWidget>();
    owner_->resize(300, 200);
  }
  CSkinButton* Radio(int id, int group, int x) {
    auto* b = new CSkinButton;
    b->CreateRadio("r", QRect(x, 0, 40, 20), owner_.get(), id, group);
    return b;
  }
  std::unique_ptr<QWidget> owner_;
};

TEST_F(SkinButtonTest, ACheckedRadioUnchecksOnlyItsGroupValue) {
  CSkinButton* a = Radio(1, 7, 0);
  CSkinButton* b = Radio(2, 7, 50);
  CSkinButton* other = Radio(3, 8, 100);
  // One button of each group value starts out checked, so the click on the first has a neighbour
  // to clear and a stranger to leave alone.
  SetButtonCheck(*owner_, 2, 1);
  SetButtonCheck(*owner_, 3, 1);
  QApplication::processEvents();
  QTest::mouseClick(a, Qt::LeftButton, {}, QPoint(5, 5));
  QApplication::processEvents();
  EXPECT_EQ(GetButtonCheck(*owner_, 1), 1);
  EXPECT_EQ(GetButtonCheck(*owner_, 2), 0);
  EXPECT_EQ(GetButtonCheck(*owner_, 3), 1);  // another group value keeps its state
  EXPECT_TRUE(b->isCheckable() && other->isChecked());
}

TEST_F(SkinButtonTest, APushButtonNeverStaysChecked) {
  auto* push = new CSkinButton;
  push->Create("p", QRect(0, 0, 40, 20), owner_.get(), 5);
  // The helper's request is simply without effect on a push button, which has no checked state to
  // keep.
  SetButtonCheck(*owner_, 5, 1);
  EXPECT_EQ(GetButtonCheck(*owner_, 5), 0);
}

TEST_F(SkinButtonTest, PushedLookFollowsThePointerAndReleaseOutsideDoesNotToggle) {
  auto* check = new CSkinButton;
  check->CreateCheckBox("c", QRect(0, 0, 40, 20), owner_.get(), 6, 0);
  QTest::mousePress(check, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(check->isDown());
  // The button is 40 pixels wide, so x 80 lies outside while the mouse button is still held. The
  // look must go up there and come down again on the way back, as the release counts only inside.
  QTest::mouseMove(check, QPoint(80, 5));
  EXPECT_FALSE(check->isDown());
  QTest::mouseMove(check, QPoint(6, 6));
  EXPECT_TRUE(check->isDown());
  QTest::mouseMove(check, QPoint(80, 5));
  QTest::mouseRelease(check, Qt::LeftButton, {}, QPoint(80, 5));
  EXPECT_FALSE(check->isChecked());
  QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(check->isChecked());
  QTest::keyClick(check, Qt::Key_Space);
  EXPECT_FALSE(check->isChecked());
}

TEST_F(SkinButtonTest, ADoubleClickGivesTwoPressNotices) {
  auto* push = new CSkinButton;
  push->Create("p", QRect(0, 0, 40, 20), owner_.get(), 7);
  std::vector<int> notices;
  // The notifier has to be in place before the first click, since the notices are counted from
  // there.
  push->SetNotifier([&](int n) { notices.push_back(n); });
  // As the window system delivers a double click: press, release, double
  // click in place of the second press, release.
  QTest::mouseClick(push, Qt::LeftButton, {}, QPoint(5, 5));
  // Built by hand so that exactly one double-click event stands where the second press would be.
  // If the button ignored that event type, the fast second click would be lost and both counts
  // would be 1.
  QMouseEvent second(QEvent::MouseButtonDblClick, QPointF(5, 5), push->mapToGlobal(QPointF(5, 5)),
                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(push, &second);
  QTest::mouseRelease(push, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(std::count(notices.begin(), notices.end(), CSkinButton::kPressed), 2);
  EXPECT_EQ(std::count(notices.begin(), notices.end(), CSkinButton::kReleased), 2);
}

TEST_F(SkinButtonTest, AMaskShapesTheButtonAndShowsTheBackgroundWhereWhite) {
  // Skin: a red 20 x 10 image at 0, 0 and its mask at 0, 10 whose left half
  // is white.
  QImage skin(20, 20, QImage::Format_RGB32);
  skin.fill(Qt::red);
  QPainter p(&skin);
  p.fillRect(0, 10, 10, 10, Qt::white);
  p.fillRect(10, 10, 10, 10, Qt::black);
  p.end();
  owner_->setStyleSheet("background: rgb(0, 0, 255)");
  owner_->setAutoFillBackground(true);
  auto* button = new CSkinButton;
  button->Create("", QRect(10, 10, 60, 60), owner_.get(), 8);
  // The white left half is cut away, so the caption box is the black half only: x 10 to 20 of the
  // 20 pixel image.
  const QRect normal(0, 0, 20, 10), mask(0, 10, 20, 10);
  // At natural size the button gives up its 60 x 60 rectangle for the 20 x 10 of the normal image.
  button->SetBitmaps(skin, &normal, nullptr, nullptr, &mask, nullptr, nullptr, kFitNatural);
  EXPECT_EQ(button->size(), QSize(20, 10));
  EXPECT_EQ(button->captionBox(), QRect(10, 0, 10, 10));
  EXPECT_FALSE(button->mask().contains(QPoint(5, 5)));
  owner_->show();
  const QImage shot = owner_->grab().toImage();
  // The first 10 is the button's place in the owner, the second number the point in the button: x
  // 15 is in the black half, x 5 in the white one.
  EXPECT_EQ(QColor(shot.pixel(10 + 15, 10 + 5)), QColor(Qt::red));
  EXPECT_EQ(QColor(shot.pixel(10 + 5, 10 + 5)).blue(), 255);  // the dialog shows through
}

}  // namespace
}  // namespace skinctl
