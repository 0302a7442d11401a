/*
 * Keeps a timeline's camera group and selected cell, and paints four camera rows of 24 hour cells
 * from the day table. The setters change the selection and repaint the owner, if there is one.
 */
#include "replay/ui/stand_in_panels.h"

#include "platform/facekit/facekit.h"

namespace replay {

void CTimeline::SetGroup(int group, int channelCount) {
  hour_ = row_ = -1;
  // Six channels make two groups; otherwise there is one per full four and at least one: 16 give
  // 4, 3 give 1. An index past either end wraps to the other.
  const int groups = channelCount == 6 ? 2 : (channelCount / 4 > 0 ? channelCount / 4 : 1);
  if (group >= groups) group = 0;
  if (group < 0) group = groups - 1;
  group_ = group;
  if (owner() != nullptr) owner()->update();
}

void CTimeline::SetPosition(int hour, int minute, int camera) {
  hour_ = hour;
  minute_ = minute;
  row_ = camera % 4;
  if (owner() != nullptr) owner()->update();
}

void CTimeline::ClearSelection() {
  hour_ = minute_ = row_ = -1;
  if (owner() != nullptr) owner()->update();
}

void CTimeline::OnPaint(QPainter& painter) {
  for (int row = 0; row < 4; ++row) {
    const int camera = group_ * 4 + row;
    facekit::DrawItemText(4 + row, painter, std::to_string(camera + 1));
    QRect line;
    if (!facekit::GetItemRect(10 + row, line)) continue;
    const double step = line.width() * static_cast<double>(1.0f / 24.0f);
    for (int hour = 0; hour < 24; ++hour) {
      const uint8_t value = camera < 32 ? dayTable_[camera * 24 + hour] : 0;
      const int left = line.left() + static_cast<int>(hour * step);
      const int right = line.left() + static_cast<int>((hour + 1) * step - 1.0);
      const QRect cell(QPoint(left, line.top()), QPoint(right, line.bottom()));
      if (value != 0) painter.fillRect(cell, value == 2 ? QColor(255, 255, 0) : QColor(0, 255, 0));
      if (row == row_ && hour == hour_) {
        painter.setBrush(Qt::red);
        painter.drawEllipse(cell.center(), 3, 3);
      }
    }
  }
  facekit::DrawItem(soundMode_ == 2 ? 32 : 33, painter);
}

}  // namespace replay
