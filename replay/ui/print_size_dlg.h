#pragma once
// CPrintSizeDlg: the size of a printed picture: 75 large, 76 medium, 77
// small; 73 OK, 74 cancel. size() is the chosen size after OK, -1 after a
// cancel.

#include "replay/ui/skin_button_dialog.h"

namespace replay {

enum PrintSizeItem : int {
  kItemPrintSizeBack = 72, kItemPrintOk = 73, kItemPrintCancel = 74, kItemPrintLarge = 75, kItemPrintMedium = 76,
  kItemPrintSmall = 77,
};

class CPrintSizeDlg : public CSkinButtonDialog {
 public:
  CPrintSizeDlg(QWidget* parent, int size);

  int size() const { return result() == QDialog::Accepted ? size_ : -1; }
  void Act(int item) override;

 protected:
  int chosen() const override { return kItemPrintLarge + size_; }

 private:
  int size_ = 0;
};

}  // namespace replay
