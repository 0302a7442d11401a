// The skinned button's press machine, kind by kind: a click inside, a
// release outside (no click, nothing changes) and a double click (two
// clicks), each from a released and a pressed (or marked) start.
#include <gtest/gtest.h>

#include "recorder/ui/skin_push_button.h"

namespace recorder {
namespace {

enum class Gesture { kClick, kReleaseOutside, kDoubleClick };

// A double click arrives as press, release, press (the double click), release.
int Perform(CSkinPushButton& button, Gesture gesture) {
  int clicks = 0;
  button.Press();
  if (gesture == Gesture::kReleaseOutside) button.Move(false);
  clicks += button.Release(gesture != Gesture::kReleaseOutside) ? 1 : 0;
  if (gesture == Gesture::kDoubleClick) {
    button.Press();
    clicks += button.Release(true) ? 1 : 0;
  }
  return clicks;
}

TEST(SkinPushButton, EachKindAnswersEachGesture) {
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
    CSkinPushButton button(c.kind);
    if (c.kind == CSkinPushButton::kMarkerToggle)
      button.SetMark(c.startOn);
    else
      button.SetState(c.startOn);
    const int clicks = Perform(button, c.gesture);
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " from " << c.startOn << " gesture "
                                    << static_cast<int>(c.gesture));
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_EQ(button.GetState(), c.state);
    EXPECT_EQ(button.GetMark(), c.mark);
    EXPECT_FALSE(button.mouseDown());
  }
}

// While held outside, a push button shows released and a toggle its last
// state; back inside, both show pressed. The frames follow state and mark.
TEST(SkinPushButton, HeldOutsideShowsTheLastStateAndFramesFollow) {
  CSkinPushButton push(CSkinPushButton::kPush);
  push.Press();
  EXPECT_EQ(push.Frame(), 0);
  push.Move(false);
  EXPECT_EQ(push.Frame(), 1);
  push.Move(true);
  EXPECT_EQ(push.Frame(), 0);

  CSkinPushButton toggle(CSkinPushButton::kToggle);
  toggle.SetState(1);
  toggle.Press();
  toggle.Move(false);
  EXPECT_EQ(toggle.GetState(), 1);
  toggle.SetState(0);
  toggle.Press();
  toggle.Move(false);
  EXPECT_EQ(toggle.GetState(), 0);

  CSkinPushButton marker(CSkinPushButton::kMarkerToggle);
  marker.SetMark(true);
  EXPECT_EQ(marker.Frame(), 3);
  marker.Press();
  EXPECT_EQ(marker.Frame(), 2);
  // A move without a press is only a move.
  CSkinPushButton idle(CSkinPushButton::kPush);
  idle.Move(true);
  EXPECT_EQ(idle.GetState(), 0);
  EXPECT_FALSE(idle.Release(true));
}

}  // namespace
}  // namespace recorder
