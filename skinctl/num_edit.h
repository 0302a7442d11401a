#pragma once
// CNumEdit: an edit box that takes only a signed decimal number with a fixed
// number of decimals and shows values in that format. Typed characters go
// through the numeric rules (num_entry.h): digits and '.' only where they
// fit, '+' makes the value positive, '-' toggles its sign, anything else is
// dropped; keys that type nothing (arrows, Home, Delete) edit as usual.
// With a value range, a typed digit goes in only when the text with the
// digit appended at its end reads (atoi) as a number inside the range; each
// digit taken is then reported to the change notice.

#include <QLineEdit>
#include <functional>
#include <optional>

#include "skinctl/value_range.h"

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
  void SetRange(float minimum, float maximum) { range_ = ValueRange{minimum, maximum}; }
  void SetChangeNotice(std::function<void()> notice) { notice_ = std::move(notice); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  int decimals_ = 0;
  std::optional<ValueRange> range_;
  std::function<void()> notice_;
};

}  // namespace skinctl
