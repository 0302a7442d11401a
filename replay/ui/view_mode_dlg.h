#pragma once
// CViewModeDlg: chooses the main window's view mode: 102 playback, 103
// camera overview, 104 thumbnail search; 105 OK (a changed choice goes to
// the main window), 106 cancel.

#include <QDialog>

#include "replay/ui/dialog_buttons.h"

namespace replay {

class CReplayDlg;

enum ViewModeItem : int {
  kItemViewModeBack = 101, kItemViewModePlayback = 102, kItemViewModeOverview = 103, kItemViewModeThumbnails = 104,
  kItemViewModeOk = 105, kItemViewModeCancel = 106,
};

class CViewModeDlg : public QDialog {
 public:
  CViewModeDlg(CReplayDlg& main, QWidget* parent);

  int selected() const { return selected_; }
  // A button released over itself.
  void Act(int item);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  CReplayDlg& main_;
  CDialogButtons buttons_{kItemViewModePlayback, kItemViewModeOverview, kItemViewModeThumbnails, kItemViewModeOk,
                          kItemViewModeCancel};
  int selected_ = kItemViewModePlayback;
  int opened_ = kItemViewModePlayback;
};

}  // namespace replay
