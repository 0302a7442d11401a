#pragma once
// Where the splash window goes, apart from the widget.

#include <QRect>
#include <QSize>
#include <optional>

namespace skinctl {

// Splash style flags.
enum SplashStyle : int {
  kSplashFadeIn = 0x01,        // fade in over 500 ms
  kSplashFadeOut = 0x02,       // fade out over 200 ms
  kSplashShadow = 0x04,        // drop shadow where the window system gives one
  kSplashCenterScreen = 0x08,  // centred on the screen
  kSplashCenterParent = 0x10,  // centred on the parent (on the screen without one)
  kSplashHideOnInput = 0x20,   // a key or click hides it and is consumed
};

// The window's top-left corner for a picture of `picture` size; `current`
// when neither centring flag is set. Halves are truncated toward zero.
QPoint SplashPosition(QSize picture, int style, const QRect& screen,
                      const std::optional<QRect>& parent, QPoint current);

// Text formats as the callers pass them (DrawText flags): 0x01 centred,
// 0x02 right, 0x04 vertically centred (on one line only), 0x08 at the bottom
// (on one line only), 0x10 breaking at words, 0x20 on one line.
constexpr int kSplashDefaultFormat = 0x15;  // centred, breaking at words
int SplashTextFlags(int format);

}  // namespace skinctl
