#include "replay/ui/view_mode_dlg.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/facekit/facekit.h"
#include "replay/ui/replay_dlg.h"

namespace replay {

CViewModeDlg::CViewModeDlg(CReplayDlg& main, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), main_(main) {
  setObjectName("ViewModeDlg");
  setWindowTitle(kWindowTitle);
  QRect back;
  facekit::GetItemRect(kItemViewModeBack, back);
  resize(back.size());
  if (parent != nullptr) move(parent->geometry().center() - QPoint(width() / 2, height() / 2));
  const int mode = main.viewMode();
  selected_ = opened_ = kItemViewModePlayback + (mode >= 0 && mode <= 2 ? mode : 0);
}

void CViewModeDlg::Act(int item) {
  if (item >= kItemViewModePlayback && item <= kItemViewModeThumbnails) {
    selected_ = item;
    update();
    return;
  }
  if (item == kItemViewModeOk) {
    if (selected_ != opened_) main_.SetViewMode(selected_ - kItemViewModePlayback, 0);
    accept();
  } else if (item == kItemViewModeCancel) {
    reject();
  }
}

void CViewModeDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  facekit::DrawItem(kItemViewModeBack, painter);
  for (int item = kItemViewModePlayback; item <= kItemViewModeCancel; ++item) {
    const bool down = item == selected_ || item == pressed_;
    facekit::DrawItem(item, painter, down ? facekit::Look::Pressed : facekit::Look::Normal);
  }
}

void CViewModeDlg::mousePressEvent(QMouseEvent* event) {
  for (int item = kItemViewModePlayback; item <= kItemViewModeCancel; ++item) {
    if (facekit::HitTest(item, event->position().toPoint())) {
      pressed_ = item;
      update();
    }
  }
}

void CViewModeDlg::mouseReleaseEvent(QMouseEvent* event) {
  const int item = pressed_;
  pressed_ = -1;
  update();
  if (item >= 0 && facekit::HitTest(item, event->position().toPoint())) Act(item);
}

}  // namespace replay
