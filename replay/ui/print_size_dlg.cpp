/*
 * Lets the user choose one of three print sizes. A size button changes the choice and keeps the
 * dialog open, while OK and cancel close it and decide whether the choice counts.
 */
#include "replay/ui/print_size_dlg.h"

#include "platform/facekit/facekit.h"
#include "replay/ui/replay_dlg.h"

namespace replay {

// A size outside 0 to 2 falls back to 0, the large one.
CPrintSizeDlg::CPrintSizeDlg(QWidget* parent, int size)
    : CSkinButtonDialog(parent, kItemPrintSizeBack,
                        {kItemPrintLarge, kItemPrintMedium, kItemPrintSmall, kItemPrintOk, kItemPrintCancel}),
      size_(size >= 0 && size <= 2 ? size : 0) {
  setObjectName("PrintSizeDlg");
  setWindowTitle(kWindowTitle);
  QRect back;
  facekit::GetItemRect(kItemPrintSizeBack, back);
  resize(back.size());
  if (parent != nullptr) move(parent->geometry().center() - QPoint(width() / 2, height() / 2));
}

void CPrintSizeDlg::Act(int item) {
  if (item >= kItemPrintLarge && item <= kItemPrintSmall) {
    // The three items are consecutive, so small, 77, becomes size 2.
    size_ = item - kItemPrintLarge;
    update();
  } else if (item == kItemPrintOk) {
    accept();
  } else if (item == kItemPrintCancel) {
    reject();
  }
}

}  // namespace replay
