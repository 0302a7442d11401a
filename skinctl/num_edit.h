#pragma once
// CNumEdit: an edit box that takes only a signed decimal number with a fixed
// number of decimals and shows values in that format. Typed characters go
// through the numeric rules (num_entry.h): digits and '.' only where they
// fit, '+' makes the value positive, '-' toggles its sign, anything else is
// dropped; keys that type nothing (arrows, Home, Delete) edit as usual.

#include <QLineEdit>

namespace skinctl {

class CNumEdit : public QLineEdit {
 public:
  explicit CNumEdit(QWidget* parent = nullptr);

  void SetDecimals(int decimals) { decimals_ = decimals; }
  int Decimals() const { return decimals_; }
  void SetValue(float value);
  float GetValue() const;
  // Whether a character may go in at the caret (the character itself is not
  // examined).
  bool CanInsertAtCaret() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  int decimals_ = 0;
};

}  // namespace skinctl
