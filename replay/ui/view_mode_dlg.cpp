#include "replay/ui/view_mode_dlg.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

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
    if (selected_ != opened_) main_.SetViewMode(selected_ - kItemViewModePlayback, std::max(0, main_.currentCamera()));
    accept();
  } else if (item == kItemViewModeCancel) {
    reject();
  }
}

void CViewModeDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  facekit::DrawItem(kItemViewModeBack, painter);
  buttons_.Paint(painter, selected_);
}

void CViewModeDlg::mousePressEvent(QMouseEvent* event) {
  if (buttons_.Press(event->position().toPoint())) update();
}

void CViewModeDlg::mouseReleaseEvent(QMouseEvent* event) {
  const int item = buttons_.Release(event->position().toPoint());
  update();
  if (item >= 0) Act(item);
}

}  // namespace replay
