/*
 * Looks up the PTZ panels' element rectangles in the skin, so hit-testing and drawing use the same
 * geometry, and an element the skin lacks is skipped.
 */
#include "recorder/ui/ptz_panel_items.h"

#include "platform/facekit/facekit.h"

namespace recorder {

void PlaceAt(QWidget& widget, int element) {
  QRect placement;
  if (facekit::GetItemRect(element, placement)) widget.setGeometry(placement);
}

int ControlAt(std::span<const int> controls, QPoint point, int offset) {
  for (int control : controls) {
    QRect r;
    if (facekit::GetItemRect(control + offset, r) && r.contains(point)) return control;
  }
  return 0;
}

void DrawButton(QPainter& painter, int item, bool pressed, bool marked) {
  QRect r;
  if (!facekit::GetItemRect(item, r)) return;
  // Frame numbers combine two choices: released unmarked is 1, pressed unmarked 0, released marked
  // 3, pressed marked 2.
  facekit::DrawItemFrame(item, painter, r, (pressed ? 0 : 1) + (marked ? 2 : 0));
}

void DrawBackground(QWidget& panel, QPainter& painter, int element) {
  painter.translate(-panel.pos());
  facekit::DrawItem(element, painter, facekit::Look::Normal);
  painter.resetTransform();
}

}  // namespace recorder
