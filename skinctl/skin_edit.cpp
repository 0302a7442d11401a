/*
 * Gives a line edit a skin font and COLORREF colours through Qt's own font and palette, so that
 * QLineEdit still does the painting and editing.
 */
#include "skinctl/skin_edit.h"

#include "skinctl/dialog_items.h"
#include "skinctl/skin_colors.h"

namespace skinctl {

CSkinEdit::CSkinEdit(QWidget* parent) : QLineEdit(parent) { SetColors(0, 0xFFFFFF); }

void CSkinEdit::Create(const QRect& rect, QWidget* parent, int controlId) {
  // A new parent leaves the widget hidden and nothing here shows it: it appears with its parent or
  // by a later show().
  setParent(parent);
  setGeometry(rect);
  SetControlId(*this, controlId);
}

void CSkinEdit::SetFont(const facekit::LogFont& font, bool redraw) {
  setFont(facekit::ToQFont(font));
  if (redraw) update();
}

void CSkinEdit::SetColors(facekit::ColorRef text, facekit::ColorRef background) {
  // Only the enabled groups: a disabled edit shows the system's colours.
  QPalette colors = palette();
  for (auto group : {QPalette::Active, QPalette::Inactive}) {
    colors.setColor(group, QPalette::Text, ToQColor(text));
    colors.setColor(group, QPalette::Base, ToQColor(background));
  }
  setPalette(colors);
}

}  // namespace skinctl
