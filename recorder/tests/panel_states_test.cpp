/*
 * Takes one CPanelStates object through camera lamps, speak buttons and blinking cameras. The
 * setters return whether anything changed, so repeating a state gives false, and IsOn finds a
 * state by a control's role and index. The steps build on each other and must keep their order.
 */
#include "recorder/ui/panel_states.h"

#include <gtest/gtest.h>

namespace recorder {

TEST(PanelStates, LampsSpeakButtonsAndBlinking) {
  CPanelStates states;
  const PanelControl lamp{PanelRole::kCameraLamp, 5, 0}, speak{PanelRole::kSpeakButton, 15, 0};
  EXPECT_TRUE(states.SetCameraLamp(5, 1));
  EXPECT_FALSE(states.SetCameraLamp(5, 2)) << "still lit";
  EXPECT_TRUE(states.IsOn(lamp));
  EXPECT_TRUE(states.SetCameraLamp(5, -1)) << "an unknown indicator is dark";
  EXPECT_FALSE(states.IsOn(lamp));
  EXPECT_TRUE(states.SetSpeak(15, 1));
  EXPECT_TRUE(states.IsOn(speak));
  // The values just outside the camera range 0 to 31.
  for (int bad : {-1, 32}) {
    EXPECT_FALSE(states.SetCameraLamp(bad, 1));
    EXPECT_FALSE(states.SetBlink(bad, true));
  }
  EXPECT_FALSE(states.SetSpeak(16, 1));

  // The cameras whose buttons blink (the buttons blink themselves).
  EXPECT_TRUE(states.SetBlink(3, true));
  EXPECT_FALSE(states.SetBlink(3, true)) << "blinking already";
  EXPECT_TRUE(states.Blinking());
  EXPECT_TRUE(states.IsBlinking(3));
  EXPECT_FALSE(states.IsBlinking(4));
  EXPECT_FALSE(states.IsBlinking(32));
  EXPECT_TRUE(states.SetBlink(3, false));
  // Camera 3 was the only one blinking.
  EXPECT_FALSE(states.Blinking());
  EXPECT_FALSE(states.IsBlinking(3));
}

}  // namespace recorder
