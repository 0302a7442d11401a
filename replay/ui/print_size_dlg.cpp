#include "replay/ui/print_size_dlg.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/facekit/facekit.h"
#include "replay/ui/replay_dlg.h"

namespace replay {

CPrintSizeDlg::CPrintSizeDlg(QWidget* parent, int size)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), size_(size >= 0 && size <= 2 ? size : 0) {
  setObjectName("PrintSizeDlg");
  setWindowTitle(kWindowTitle);
  QRect back;
  facekit::GetItemRect(kItemPrintSizeBack, back);
  resize(back.size());
  if (parent != nullptr) move(parent->geometry().center() - QPoint(width() / 2, height() / 2));
}

void CPrintSizeDlg::Act(int item) {
  if (item >= kItemPrintLarge && item <= kItemPrintSmall) {
    size_ = item - kItemPrintLarge;
    update();
  } else if (item == kItemPrintOk) {
    accept();
  } else if (item == kItemPrintCancel) {
    reject();
  }
}

void CPrintSizeDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  facekit::DrawItem(kItemPrintSizeBack, painter);
  buttons_.Paint(painter, kItemPrintLarge + size_);
}

void CPrintSizeDlg::mousePressEvent(QMouseEvent* event) {
  if (buttons_.Press(event->position().toPoint())) update();
}

void CPrintSizeDlg::mouseReleaseEvent(QMouseEvent* event) {
  const int item = buttons_.Release(event->position().toPoint());
  update();
  if (item >= 0) Act(item);
}

}  // namespace replay
