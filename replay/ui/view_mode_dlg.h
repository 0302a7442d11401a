#pragma once
// CViewModeDlg: chooses the main window's view mode: 102 playback, 103
// camera overview, 104 thumbnail search; 105 OK (a changed choice goes to
// the main window), 106 cancel.

#include "replay/ui/skin_button_dialog.h"

namespace replay {

class CReplayDlg;

enum ViewModeItem : int {
  kItemViewModeBack = 101, kItemViewModePlayback = 102, kItemViewModeOverview = 103, kItemViewModeThumbnails = 104,
  kItemViewModeOk = 105, kItemViewModeCancel = 106,
};

class CViewModeDlg : public CSkinButtonDialog {
 public:
  CViewModeDlg(CReplayDlg& main, QWidget* parent);

  int selected() const { return selected_; }
  void Act(int item) override;

 protected:
  int chosen() const override { return selected_; }

 private:
  CReplayDlg& main_;
  int selected_ = kItemViewModePlayback;
  int opened_ = kItemViewModePlayback;
};

}  // namespace replay
