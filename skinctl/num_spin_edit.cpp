/*
 * Joins a numeric edit and a spin into one widget and passes each setting to the child or children
 * that need it. The edit holds the value as its text; the spin is tied to it as its buddy. Range
 * and change notice go to both children, since typing and stepping are handled apart. An event
 * filter on the edit turns the up, down and page keys into steps of the spin.
 */
#include "skinctl/num_spin_edit.h"

#include <QKeyEvent>

#include "skinctl/dialog_items.h"
#include "skinctl/num_edit.h"
#include "skinctl/skin_colors.h"
#include "skinctl/spin.h"

namespace skinctl {

CNumSpinEdit::CNumSpinEdit(QWidget* parent)
    : QWidget(parent), edit_(new CNumEdit(this)), spin_(new CSpin(this)) {
  SetControlId(*edit_, 1);
  SetControlId(*spin_, 2);
  edit_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Lets eventFilter see the edit's keys before the edit does. Both children have this widget as
  // parent, so Qt deletes them with it.
  edit_->installEventFilter(this);
  spin_->SetBuddy(edit_);
  spin_->SetColors(0xC0C0C0, 0x808080, 0, 0);
  setFocusPolicy(Qt::StrongFocus);
  setFocusProxy(edit_);
}

bool CNumSpinEdit::Create(const QRect& rect, QWidget* parent, int controlId) {
  setParent(parent);
  setGeometry(rect);
  SetControlId(*this, controlId);
  // setParent hides a widget, so it has to be shown again.
  show();
  return true;
}

// The value goes straight into the edit's text, with no range check and no call of the edit's
// notice.
void CNumSpinEdit::SetValue(float value) { edit_->SetValue(value); }
float CNumSpinEdit::GetValue() const { return edit_->GetValue(); }
void CNumSpinEdit::SetDecimals(int decimals) { edit_->SetDecimals(decimals); }
void CNumSpinEdit::SetStep(float step) { spin_->SetStep(step); }

void CNumSpinEdit::SetRange(float minimum, float maximum) {
  spin_->SetRange(minimum, maximum);
  edit_->SetRange(minimum, maximum);
}

void CNumSpinEdit::SetChangeNotice(const std::function<void()>& notice) {
  spin_->SetChangeNotice(notice);
  edit_->SetChangeNotice(notice);
}

void CNumSpinEdit::SetColor(facekit::ColorRef color) {
  // Works on a copy of the palette so that only the text colour changes.
  QPalette colors = edit_->palette();
  colors.setColor(QPalette::Text, ToQColor(color));
  edit_->setPalette(colors);
}

// The layout lasts until the next resizeEvent, which puts the spin on the right, so call this once
// the size is settled.
void CNumSpinEdit::SetSpinPosition(int position) {
  const int w = width(), h = height();
  if (position == 1) {
    edit_->setGeometry(0, 0, w - kSpinWidth, h);
    spin_->setGeometry(w - kSpinWidth, 0, kSpinWidth, h);
  } else if (position == 2) {
    spin_->setGeometry(0, 0, kSpinWidth, h);
    edit_->setGeometry(kSpinWidth, 0, w - kSpinWidth, h);
  }
}

void CNumSpinEdit::SetFont(const facekit::LogFont& font, bool redraw) {
  edit_->setFont(facekit::ToQFont(font));
  if (redraw) edit_->update();
}

void CNumSpinEdit::SetSpinBitmaps(const QImage& skin, const QRect* upperNormal,
                                  const QRect* upperPressed, const QRect* lowerNormal,
                                  const QRect* lowerPressed) {
  spin_->SetBitmaps(skin, upperNormal, upperPressed, lowerNormal, lowerPressed);
}

void CNumSpinEdit::resizeEvent(QResizeEvent*) {
  const int w = width(), h = height();
  // At 30 pixels the edit still gets 14. Below that the spin gets a width of 0, which makes it
  // disappear without being hidden.
  if (w >= kNarrowest) {
    edit_->setGeometry(0, 0, w - kSpinWidth, h);
    spin_->setGeometry(w - kSpinWidth, 0, kSpinWidth, h);
  } else {
    edit_->setGeometry(0, 0, w, h);
    spin_->setGeometry(w - kSpinWidth, 0, 0, h);
  }
}

// The focus proxy already sends setFocus calls to the edit; this passes on focus that reaches the
// widget itself.
void CNumSpinEdit::focusInEvent(QFocusEvent*) { edit_->setFocus(); }

bool CNumSpinEdit::eventFilter(QObject* watched, QEvent* event) {
  if (watched != edit_ || event->type() != QEvent::KeyPress) return false;
  switch (static_cast<QKeyEvent*>(event)->key()) {
    // Answering true keeps the key from the edit. The upward keys pass negative amounts; other
    // keys, and all key releases, go on to the edit.
    case Qt::Key_PageUp: spin_->Step(-10); return true;
    case Qt::Key_PageDown: spin_->Step(10); return true;
    case Qt::Key_Up: spin_->Step(-1); return true;
    case Qt::Key_Down: spin_->Step(1); return true;
    default: return false;
  }
}

}  // namespace skinctl
