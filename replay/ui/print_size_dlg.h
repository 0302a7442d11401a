#pragma once
// CPrintSizeDlg: the size of a printed picture: 75 large, 76 medium, 77
// small; 73 OK, 74 cancel. size() is the chosen size after OK, -1 after a
// cancel.

#include <QDialog>

#include "replay/ui/dialog_buttons.h"

namespace replay {

enum PrintSizeItem : int {
  kItemPrintSizeBack = 72, kItemPrintOk = 73, kItemPrintCancel = 74, kItemPrintLarge = 75, kItemPrintMedium = 76,
  kItemPrintSmall = 77,
};

class CPrintSizeDlg : public QDialog {
 public:
  CPrintSizeDlg(QWidget* parent, int size);

  int size() const { return result() == QDialog::Accepted ? size_ : -1; }
  // A button released over itself.
  void Act(int item);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  CDialogButtons buttons_{kItemPrintLarge, kItemPrintMedium, kItemPrintSmall, kItemPrintOk, kItemPrintCancel};
  int size_ = 0;
};

}  // namespace replay
