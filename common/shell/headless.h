#pragma once
// Whether the program runs where no person sees its windows: under the
// offscreen or minimal Qt platform, or before any Qt application exists.

namespace shell {

// Before the Qt application is made: when neither an X11 nor a Wayland
// display is named and no Qt platform is chosen, chooses "offscreen", so
// that a program started without a display does the same work unseen.
void ChooseHeadlessPlatformWhenNoDisplay();

bool IsHeadless();

}  // namespace shell
