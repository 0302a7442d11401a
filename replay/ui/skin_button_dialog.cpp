/*
 * Draws a skin background with buttons on it and turns a mouse press and release into a single Act
 * call. The button set tracks the press between the two events.
 */
#include "replay/ui/skin_button_dialog.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/facekit/facekit.h"

namespace replay {

CSkinButtonDialog::CSkinButtonDialog(QWidget* parent, int background, std::initializer_list<int> buttons)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), background_(background), buttons_(buttons) {}

void CSkinButtonDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  facekit::DrawItem(background_, painter);
  buttons_.Paint(painter, chosen());
}

void CSkinButtonDialog::mousePressEvent(QMouseEvent* event) {
  if (buttons_.Press(event->position().toPoint())) update();
}

void CSkinButtonDialog::mouseReleaseEvent(QMouseEvent* event) {
  const int item = buttons_.Release(event->position().toPoint());
  // Queued before Act, which may run for some time or close the dialog.
  update();
  if (item >= 0) Act(item);
}

}  // namespace replay
