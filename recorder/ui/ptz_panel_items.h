#pragma once
// The skin items of the PTZ panels (control panel, preset pad, dome set-up
// panel): a panel placed where its element lies, the control under a point
// and a button's frame. Each panel's controls are items numbered control +
// its offset, in the panel's own client coordinates.

#include <span>

#include <QPainter>
#include <QPoint>
#include <QWidget>

namespace recorder {

void PlaceAt(QWidget& widget, int element);
// The control of `controls` at the point, 0 for none.
int ControlAt(std::span<const int> controls, QPoint point, int offset);
// pressed: drawn down; marked: its mark (a toggle on) drawn.
void DrawButton(QPainter& painter, int item, bool pressed, bool marked);
// The panel's background element, placed in the main dialog.
void DrawBackground(QWidget& panel, QPainter& painter, int element);

}  // namespace recorder
