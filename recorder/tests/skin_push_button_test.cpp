// The skinned button widget with mouse events, kind by kind: a click
// inside, a release outside (no click, nothing changes) and a double click
// (two clicks), each from a released and a pressed (or marked) start; the
// notices, the frames drawn from the skin, Show, the tooltip and the hand,
// and the blinking camera button.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "platform/facekit/facekit.h"
#include "recorder/skin_text.h"
#include "recorder/tests/dialog_driver.h"
#include "recorder/tests/recorder_fixture.h"
#include "recorder/ui/skin_push_button.h"

namespace recorder {
namespace {

constexpr int kAutoElement = 12;     // a toggle of the skin: four images
constexpr int kEnlargeElement = 13;

enum class Gesture { kClick, kReleaseOutside, kDoubleClick };

class SkinPushButtonTest : public testing::RecorderTest {
 protected:
  void SetUp() override {
    RecorderTest::SetUp();  // the application first
    window_ = std::make_unique<QWidget>();
    window_->resize(1024, 768);
  }
  // The gesture on the button; the clicks it gave.
  int Perform(CSkinPushButton& button, Gesture gesture) {
    int clicks = 0;
    button.SetOnClick([&clicks](CSkinPushButton&) { ++clicks; });
    const QPoint inside = button.rect().center();
    const QPoint outside(-50, -50);
    testing::SendMouse(button, QEvent::MouseButtonPress, inside);
    if (gesture == Gesture::kReleaseOutside) testing::SendMouse(button, QEvent::MouseMove, outside);
    testing::SendMouse(button, QEvent::MouseButtonRelease,
                       gesture == Gesture::kReleaseOutside ? outside : inside);
    if (gesture == Gesture::kDoubleClick) {
      testing::SendMouse(button, QEvent::MouseButtonDblClick, inside);
      testing::SendMouse(button, QEvent::MouseButtonRelease, inside);
    }
    return clicks;
  }
  // The button's picture shows the item's image of the state.
  static bool ShowsImage(CSkinPushButton& button, int state) {
    const QImage shown = button.grab().toImage();
    const QImage image = facekit::CutItemImage(button.element(), state);
    return !image.isNull() && shown.size() == image.size() &&
           shown.convertToFormat(QImage::Format_RGB32) == image.convertToFormat(QImage::Format_RGB32);
  }
  std::unique_ptr<QWidget> window_;
};

TEST_F(SkinPushButtonTest, EachKindAnswersEachGesture) {
  struct Case {
    int kind;
    bool startOn;  // the state, for kind 3 the mark
    Gesture gesture;
    int clicks;
    int state;
    bool mark;
  };
  const Case cases[] = {
      {0, false, Gesture::kClick, 1, 0, false},
      {0, false, Gesture::kReleaseOutside, 0, 0, false},
      {0, false, Gesture::kDoubleClick, 2, 0, false},
      {1, false, Gesture::kClick, 1, 1, false},
      {1, false, Gesture::kReleaseOutside, 0, 0, false},
      {1, true, Gesture::kReleaseOutside, 0, 1, false},
      {2, false, Gesture::kClick, 1, 1, false},
      {2, true, Gesture::kClick, 1, 0, false},
      {2, false, Gesture::kReleaseOutside, 0, 0, false},
      {2, true, Gesture::kReleaseOutside, 0, 1, false},
      {2, false, Gesture::kDoubleClick, 2, 0, false},
      {3, false, Gesture::kClick, 1, 0, true},
      {3, true, Gesture::kClick, 1, 0, false},
      {3, true, Gesture::kReleaseOutside, 0, 0, true},
      {3, false, Gesture::kDoubleClick, 2, 0, false},
  };
  for (const Case& c : cases) {
    CSkinPushButton button(window_.get(), c.kind, kAutoElement);
    if (c.kind == CSkinPushButton::kMarkerToggle)
      button.SetMark(c.startOn);
    else
      button.SetState(c.startOn);
    const int clicks = Perform(button, c.gesture);
    SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " from " << c.startOn
                                      << " gesture " << static_cast<int>(c.gesture));
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_EQ(button.GetState(), c.state);
    EXPECT_EQ(button.GetMark(), c.mark);
    EXPECT_FALSE(button.mouseDown());
  }
}

// While held outside, a push button shows released and a toggle its last
// state; back inside, both show pressed. The frames drawn are the skin's
// images: pressed, released, pressed and marked, released and marked.
TEST_F(SkinPushButtonTest, HeldOutsideShowsTheLastStateAndFramesComeFromTheSkin) {
  CSkinPushButton push(window_.get(), CSkinPushButton::kPush, kAutoElement);
  const QPoint inside = push.rect().center();
  testing::SendMouse(push, QEvent::MouseButtonPress, inside);
  EXPECT_EQ(push.Frame(), 0);
  EXPECT_TRUE(ShowsImage(push, facekit::kImagePressed));
  testing::SendMouse(push, QEvent::MouseMove, {-5, -5});
  EXPECT_EQ(push.Frame(), 1);
  EXPECT_TRUE(ShowsImage(push, facekit::kImageNormal));
  testing::SendMouse(push, QEvent::MouseMove, inside);
  EXPECT_EQ(push.Frame(), 0);
  testing::SendMouse(push, QEvent::MouseButtonRelease, inside);

  CSkinPushButton toggle(window_.get(), CSkinPushButton::kToggle, kAutoElement);
  for (const int state : {1, 0}) {
    toggle.SetState(state);
    testing::SendMouse(toggle, QEvent::MouseButtonPress, inside);
    testing::SendMouse(toggle, QEvent::MouseMove, {-5, -5});
    EXPECT_EQ(toggle.GetState(), state);
    testing::SendMouse(toggle, QEvent::MouseButtonRelease, {-5, -5});
  }

  CSkinPushButton marker(window_.get(), CSkinPushButton::kMarkerToggle, kAutoElement);
  marker.SetMark(true);
  EXPECT_EQ(marker.Frame(), 3);
  EXPECT_TRUE(ShowsImage(marker, facekit::kImageMarkedNormal));
  testing::SendMouse(marker, QEvent::MouseButtonPress, inside);
  EXPECT_EQ(marker.Frame(), 2);
  EXPECT_TRUE(ShowsImage(marker, facekit::kImageMarkedPressed));
  testing::SendMouse(marker, QEvent::MouseButtonRelease, {-5, -5});

  // A move or a release without a press is only that.
  CSkinPushButton idle(window_.get(), CSkinPushButton::kPush, kAutoElement);
  int clicks = 0;
  idle.SetOnClick([&clicks](CSkinPushButton&) { ++clicks; });
  testing::SendMouse(idle, QEvent::MouseMove, inside);
  testing::SendMouse(idle, QEvent::MouseButtonRelease, inside);
  EXPECT_EQ(idle.GetState(), 0);
  EXPECT_EQ(clicks, 0);
}

// The owner hears of the press and of the release (inside or not) before
// the click.
TEST_F(SkinPushButtonTest, PressAndReleaseNoticesComeBeforeTheClick) {
  CSkinPushButton button(window_.get(), CSkinPushButton::kPush, kAutoElement);
  std::vector<std::string> heard;
  button.SetOnNotice([&heard](CSkinPushButton&, int notice) {
    heard.push_back(notice == CSkinPushButton::kPressNotice ? "press" : "release");
  });
  button.SetOnClick([&heard](CSkinPushButton&) { heard.push_back("click"); });
  const QPoint inside = button.rect().center();
  testing::SendMouse(button, QEvent::MouseButtonPress, inside);
  testing::SendMouse(button, QEvent::MouseButtonRelease, inside);
  EXPECT_EQ(heard, (std::vector<std::string>{"press", "release", "click"}));
  heard.clear();
  testing::SendMouse(button, QEvent::MouseButtonPress, inside);
  testing::SendMouse(button, QEvent::MouseButtonRelease, {-5, -5});
  EXPECT_EQ(heard, (std::vector<std::string>{"press", "release"}));
}

// Show with element 0 keeps the element and its place; a new element moves
// the button there with its tooltip; a given text replaces the tooltip.
// The cursor over the button is the hand.
TEST_F(SkinPushButtonTest, ShowKeepsOrTakesTheElementAndItsTooltip) {
  CSkinPushButton button(window_.get(), CSkinPushButton::kToggle, kAutoElement);
  QRect autoPlace, enlargePlace;
  ASSERT_TRUE(facekit::GetItemRect(kAutoElement, autoPlace));
  ASSERT_TRUE(facekit::GetItemRect(kEnlargeElement, enlargePlace));
  EXPECT_EQ(button.geometry(), autoPlace);
  EXPECT_EQ(button.toolTip().toStdString(), GetSkinText(kAutoElement + 1000));
  EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);

  button.Show(false, 0);
  EXPECT_TRUE(button.isHidden());
  button.Show(true, 0);
  EXPECT_FALSE(button.isHidden());
  EXPECT_EQ(button.element(), kAutoElement);
  EXPECT_EQ(button.geometry(), autoPlace);

  button.Show(true, kEnlargeElement);
  EXPECT_EQ(button.element(), kEnlargeElement);
  EXPECT_EQ(button.geometry(), enlargePlace);
  EXPECT_EQ(button.toolTip().toStdString(), GetSkinText(kEnlargeElement + 1000));
  button.Show(true, 0, kAutoElement + 1000);
  EXPECT_EQ(button.element(), kEnlargeElement);
  EXPECT_EQ(button.toolTip().toStdString(), GetSkinText(kAutoElement + 1000));

  CSkinPushButton untipped(window_.get(), CSkinPushButton::kPush, kAutoElement, false);
  EXPECT_TRUE(untipped.toolTip().isEmpty());
}

// A blinking button hides and shows again on each tick; stopped, it shows
// or stays hidden as last asked.
TEST_F(SkinPushButtonTest, BlinkButtonHidesAndShowsOnTheTicks) {
  CBlinkButton button(window_.get(), CSkinPushButton::kStaysPressed, kAutoElement);
  button.OnBlinkTick();
  EXPECT_FALSE(button.isHidden()) << "not blinking";
  button.Blink(true);
  button.OnBlinkTick();
  EXPECT_TRUE(button.isHidden());
  button.OnBlinkTick();
  EXPECT_FALSE(button.isHidden());
  button.OnBlinkTick();
  button.Blink(false);
  EXPECT_FALSE(button.isHidden());

  button.Blink(true);
  button.Show(false);
  button.OnBlinkTick();
  ASSERT_FALSE(button.isHidden());
  button.Blink(false);
  EXPECT_TRUE(button.isHidden()) << "hidden as asked";
}

}  // namespace
}  // namespace recorder
