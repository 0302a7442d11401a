#pragma once
// The skin buttons a skinned dialog draws and hit-tests itself: a button is
// drawn pressed from the button-down over it and acts when the button is
// released over the same item.

#include <QPainter>
#include <QPoint>
#include <initializer_list>
#include <vector>

#include "platform/facekit/facekit.h"

namespace replay {

class CDialogButtons {
 public:
  CDialogButtons(std::initializer_list<int> items) : items_(items) {}

  // The item under a button-down becomes the pressed one; false when none.
  bool Press(QPoint point) {
    for (int item : items_) {
      if (facekit::HitTest(item, point)) {
        pressed_ = item;
        return true;
      }
    }
    return false;
  }
  // Ends the press: the pressed item when released over itself, else -1.
  int Release(QPoint point) {
    const int item = pressed_;
    pressed_ = -1;
    return item >= 0 && facekit::HitTest(item, point) ? item : -1;
  }
  // Every item, pressed looking when pressed or chosen.
  void Paint(QPainter& painter, int chosen = -1) const {
    for (int item : items_) {
      const bool down = item == pressed_ || item == chosen;
      facekit::DrawItem(item, painter, down ? facekit::Look::Pressed : facekit::Look::Normal);
    }
  }
  int pressed() const { return pressed_; }

 private:
  std::vector<int> items_;
  int pressed_ = -1;
};

}  // namespace replay
