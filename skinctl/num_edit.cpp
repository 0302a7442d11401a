/*
 * Filters the keys of a numeric edit box. Keys that type nothing go straight to QLineEdit, while
 * typed characters are judged by OnNumberChar, which either lets the edit handle them or supplies
 * a new value to write as text.
 */
#include "skinctl/num_edit.h"

#include <QKeyEvent>

#include "skinctl/num_entry.h"

namespace skinctl {

CNumEdit::CNumEdit(QWidget* parent) : QLineEdit(parent) {}

void CNumEdit::SetValue(float value) {
  setText(QString::fromStdString(FormatNumber(value, decimals_)));
}

float CNumEdit::GetValue() const { return ParseNumber(text().toStdString()); }

bool CNumEdit::CanInsertAtCaret() const {
  return skinctl::CanInsertAtCaret(text().toStdString(), cursorPosition(), decimals_);
}

void CNumEdit::keyPressEvent(QKeyEvent* event) {
  const QString typed = event->text();
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return QLineEdit::keyPressEvent(event);
    default:
      break;
  }
  // Delete can carry a character in its text, so the empty test alone would not catch it.
  if (typed.isEmpty() || event->key() == Qt::Key_Delete) return QLineEdit::keyPressEvent(event);
  // Anything but a single ASCII character becomes '\0', which OnNumberChar drops.
  const char c = typed.size() == 1 && typed[0].unicode() < 0x80 ? typed[0].toLatin1() : '\0';
  const CharOutcome outcome = OnNumberChar(c, text().toStdString(), cursorPosition(), decimals_);
  const bool digit = c >= '0' && c <= '9';
  if (outcome.passToEdit && digit && range_) {
    if (range_->TakesDigit(text().toStdString(), c)) {
      // The digit goes in before the notice, so the receiver already reads the new text.
      QLineEdit::keyPressEvent(event);
      if (notice_) notice_();
    }
    event->accept();
    return;
  }
  if (outcome.passToEdit) QLineEdit::keyPressEvent(event);
  if (outcome.setValue) SetValue(*outcome.setValue);
  event->accept();
}

}  // namespace skinctl
