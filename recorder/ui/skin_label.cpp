/*
 * Draws one skin element, or a picture in its place, as a child widget with text on top. The
 * setters only store values and schedule a paint; paintEvent later reads element_, state_, text_
 * and bitmap_ together. Show is the exception, since it repaints at once.
 */
#include "recorder/ui/skin_label.h"

#include <QPainter>

#include "platform/facekit/facekit.h"
#include "recorder/skin_text.h"
#include "recorder/ui/control_hints.h"

namespace recorder {

CSkinLabel::CSkinLabel(QWidget* parent, int element) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);  // nothing erased: the label draws all of itself
  // The element comes first because ResetTooltip(0) takes the default tooltip from element_.
  TakeElement(element);
  ResetTooltip(0);
  show();
}

void CSkinLabel::TakeElement(int element) {
  element_ = element;
  QRect place;
  // An element without a rectangle still becomes the current one, but the label keeps its old
  // geometry.
  if (facekit::GetItemRect(element, place)) setGeometry(place);
}

bool CSkinLabel::LoadBitmap(const std::filesystem::path& file) {
  const bool loaded = bitmap_.load(QString::fromStdString(file.string()));
  if (!loaded) bitmap_ = QPixmap();
  update();
  return loaded;
}

void CSkinLabel::Show(bool show, int element, int tipText) {
  if (element != 0 && element != element_) TakeElement(element);
  ResetTooltip(tipText);
  setVisible(show);
  if (show) repaint();
}

void CSkinLabel::SetText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  update();
}

void CSkinLabel::SetState(int state) {
  state_ = state != 0 ? 1 : 0;
  update();
}

void CSkinLabel::SetTooltipText(const std::string& text) { setToolTip(QString::fromStdString(text)); }

void CSkinLabel::ResetTooltip(int textId) {
  SetTooltipText(textId != 0 ? GetSkinText(textId) : ElementTooltip(element_));
}

// The element and its text are placed in the parent's coordinates.
void CSkinLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (hasBitmap()) {
    painter.drawPixmap(rect(), bitmap_);
  } else {
    painter.fillRect(rect(), Qt::black);
    painter.save();
    // For a label at (120, 40) the shift is (-120, -40), so the parent's point (120, 40) lands on
    // the label's own (0, 0).
    painter.translate(-pos());
    facekit::DrawItem(element_, painter, state_ != 0 ? facekit::Look::Pressed : facekit::Look::Normal);
    painter.restore();
  }
  if (text_.empty()) return;
  // Shifted again because restore() undid the first shift, and the bitmap branch never had one.
  painter.translate(-pos());
  facekit::DrawItemText(element_, painter, text_);
}

}  // namespace recorder
