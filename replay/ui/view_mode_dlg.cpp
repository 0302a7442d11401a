/*
 * Turns the main window's view mode into a selected item, lets Act move that selection, and
 * applies it only on OK. The constructor stores the same item as the opening choice, which is how
 * Act later recognises a real change.
 */
#include "replay/ui/view_mode_dlg.h"

#include <algorithm>

#include "platform/facekit/facekit.h"
#include "replay/ui/replay_dlg.h"

namespace replay {

CViewModeDlg::CViewModeDlg(CReplayDlg& main, QWidget* parent)
    : CSkinButtonDialog(parent, kItemViewModeBack,
                        {kItemViewModePlayback, kItemViewModeOverview, kItemViewModeThumbnails, kItemViewModeOk,
                         kItemViewModeCancel}),
      main_(main) {
  setObjectName("ViewModeDlg");
  setWindowTitle(kWindowTitle);
  QRect back;
  facekit::GetItemRect(kItemViewModeBack, back);
  resize(back.size());
  if (parent != nullptr) move(parent->geometry().center() - QPoint(width() / 2, height() / 2));
  const int mode = main.viewMode();
  // Modes 0, 1 and 2 become items 102, 103 and 104; a mode outside that range selects 102.
  selected_ = opened_ = kItemViewModePlayback + (mode >= 0 && mode <= 2 ? mode : 0);
}

void CViewModeDlg::Act(int item) {
  if (item >= kItemViewModePlayback && item <= kItemViewModeThumbnails) {
    selected_ = item;
    update();
    return;
  }
  if (item == kItemViewModeOk) {
    // The subtraction turns item 104 back into mode 2. A negative current camera is passed as 0.
    if (selected_ != opened_) main_.SetViewMode(selected_ - kItemViewModePlayback, std::max(0, main_.currentCamera()));
    accept();
  } else if (item == kItemViewModeCancel) {
    reject();
  }
}

}  // namespace replay
