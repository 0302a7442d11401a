/*
 * Shows a text whose look is held in members: the setters store values and paintEvent draws from
 * them. A setter called without redraw changes nothing on screen until the next repaint. Create
 * places the label under its parent and shows it, and the mode decides whether paintEvent fills
 * the background first.
 */
#include "skinctl/color_label.h"

#include <QPainter>

#include "skinctl/dialog_items.h"
#include "skinctl/skin_colors.h"

namespace skinctl {
bool CColorLabel::Create(const std::string& text, const QRect& rect, QWidget* parent,
                         int controlId, bool border, int mode, int alignment) {
  setParent(parent);
  setGeometry(rect);
  SetControlId(*this, controlId);
  border_ = border;
  text_ = text;
  switch (alignment) {
    case 1: format_ = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine; break;
    case 2: format_ = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine; break;
    case 3: format_ = Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine; break;
    // Leaves format_ as it was; its initial 0 makes paintEvent draw from the top left.
    default: break;
  }
  mode_ = mode == kTransparent ? kTransparent : kOpaque;
  // Needed because setParent hides the widget.
  show();
  return true;
}

void CColorLabel::SetBackColor(facekit::ColorRef color, bool redraw) {
  backColor_ = color;
  // Choosing a background colour also ends transparency, since a transparent label would not paint
  // it.
  mode_ = kOpaque;
  if (redraw) update();
}

void CColorLabel::SetFont(const facekit::LogFont& font, bool redraw) {
  font_ = facekit::ToQFont(font);
  if (redraw) update();
}

void CColorLabel::SetText(const std::string& text, bool redraw) {
  text_ = text;
  if (!redraw) return;
  // A transparent label shows its parent beneath it: the parent repaints the
  // area first, then the label draws the new text over it.
  if (mode_ == kTransparent && parentWidget()) parentWidget()->update(geometry());
  update();
}

void CColorLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (mode_ == kOpaque) p.fillRect(rect(), ToQColor(backColor_));
  if (font_) p.setFont(*font_);
  p.setPen(ToQColor(textColor_));
  int flags = format_ != 0 ? format_ : int(Qt::AlignLeft | Qt::AlignTop);
  p.drawText(rect(), flags, QString::fromStdString(text_));
  if (border_) {
    p.setPen(Qt::black);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

void SetLabelText(QWidget& dialog, int controlId, const std::string& text, bool redraw) {
  // An absent control or one of another class gives null, and the call does nothing.
  if (auto* label = dynamic_cast<CColorLabel*>(FindDialogItem(dialog, controlId)))
    label->SetText(text, redraw);
}

}  // namespace skinctl
