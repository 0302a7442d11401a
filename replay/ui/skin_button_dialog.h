#pragma once
// CSkinButtonDialog: a frameless dialog drawn from one skin background item
// with skin buttons on it: a button is drawn pressed from the button-down
// over it (and while it is the dialog's choice), and acts when released
// over itself.

#include <QDialog>
#include <initializer_list>

#include "replay/ui/dialog_buttons.h"

namespace replay {

class CSkinButtonDialog : public QDialog {
 public:
  // A button released over itself.
  virtual void Act(int item) = 0;

 protected:
  CSkinButtonDialog(QWidget* parent, int background, std::initializer_list<int> buttons);
  // The button drawn pressed as the present choice; -1 for none.
  virtual int chosen() const { return -1; }

  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int background_;
  CDialogButtons buttons_;
};

}  // namespace replay
