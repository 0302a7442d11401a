#pragma once
// The desktop's on-screen keyboard, opened beside the login dialog.
//
// The keyboard is an outside program found on PATH: "onboard", else
// "florence". It is started directly (no shell) and placed with its top left
// corner at (x, y), 500 x 200 pixels, where the program takes a position
// (onboard does). Only a keyboard this process started is tracked and closed.

// close false: starts the keyboard unless the one started before still runs;
// true when it runs, false when no keyboard program is installed or it could
// not be started. A keyboard that already runs is left where it is.
// close true: ends the keyboard started before, if it still runs; true.

namespace dvr {

bool ShowOnScreenKeyboard(int x, int y, bool close);

}  // namespace dvr
