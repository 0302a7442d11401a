/*
 * Paints from back to front: the white fill comes first because the line and the title lie inside
 * its 52 rows.
 */
#include "discwriter/burn_header.h"

#include <QPainter>
#include <QWidget>

void CBurnHeader::Draw(QPainter& painter, const QWidget& dialog) const {
  const int width = dialog.width();
  painter.fillRect(0, 0, width, 52, Qt::white);
  painter.setPen(QPen(QColor(129, 129, 129), 1));
  painter.drawLine(0, 50, width, 50);
  painter.setPen(dialog.palette().color(QPalette::WindowText));
  painter.setFont(dialog.font());
  painter.drawText(QRect(15, 10, width - 15, 40), Qt::AlignLeft | Qt::AlignTop, "CD Burning");
}
