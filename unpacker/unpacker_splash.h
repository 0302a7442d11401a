#pragma once
// The extractor's splash window: the bundled picture with its status line
// ("Loading...", "Please Wait.", "Finished"). Unlike the other programs'
// splash it cannot be dragged (clicks on it do nothing) and never hides on
// input. Made with new; Destroy deletes it.

#include "skinctl/splash_screen_ex.h"

namespace unpacker {

class CUnpackerSplash : public skinctl::CSplashScreenEx {
 public:
  // Creates and shows it, "Loading..." on the picture, centred on the screen.
  static CUnpackerSplash* Open();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
};

// The picture the program carries: 260 x 90 pixels.
QImage SplashPicture();

}  // namespace unpacker
