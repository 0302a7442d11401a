/*
 * Draws a push button, check box or radio button from pieces of a skin image and handles its mouse
 * input itself. A Create call settles the kind; SetBitmaps or SetImages then cuts the images and
 * sets mode_, which picks the drawing path in paintEvent, so the later of the two calls wins. The
 * mouse handlers keep leftDown_, hovering_ and the base class's down state, and the next paint
 * chooses its image from the last two. The checked state lives in QAbstractButton, and a radio
 * that becomes checked tells its siblings through queued calls.
 */
#include "skinctl/skin_button.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

#include "skinctl/dialog_items.h"
#include "skinctl/skin_images.h"
#include "skinctl/rect_edges.h"
#include "skinctl/skin_colors.h"

namespace skinctl {

CSkinButton::CSkinButton(QWidget* parent) : QAbstractButton(parent) {
  setMouseTracking(true);  // hover and move notices without a button held
}

// Shared by the three Create calls. setParent hides the widget, so show() comes last, when the
// kind, geometry and id are in place.
void CSkinButton::Setup(const QString& caption, const QRect& rect, QWidget* parent, int controlId,
                        Kind kind, int groupValue) {
  kind_ = kind;
  groupValue_ = groupValue;
  setCheckable(kind != kPushButton);
  setAutoExclusive(false);  // the group rule is ours
  setParent(parent);
  setGeometry(rect);
  setText(caption);
  SetControlId(*this, controlId);
  show();
}

void CSkinButton::Create(const QString& caption, const QRect& rect, QWidget* parent,
                         int controlId) {
  Setup(caption, rect, parent, controlId, kPushButton, 0);
}

void CSkinButton::CreateCheckBox(const QString& caption, const QRect& rect, QWidget* parent,
                                 int controlId, int groupValue) {
  Setup(caption, rect, parent, controlId, kCheckBox, groupValue);
}

void CSkinButton::CreateRadio(const QString& caption, const QRect& rect, QWidget* parent,
                              int controlId, int groupValue) {
  Setup(caption, rect, parent, controlId, kRadio, groupValue);
}

void CSkinButton::SetBitmaps(const QImage& skin, const QRect* normal, const QRect* pressed,
                             const QRect* disabled, const QRect* mask, const QRect* hover,
                             const QRect* focus, int fit) {
  normal_ = CutImage(skin, normal);
  pressed_ = CutImage(skin, pressed);
  disabled_ = CutImage(skin, disabled);
  mask_ = CutImage(skin, mask);
  hover_ = CutImage(skin, hover);
  focus_ = CutImage(skin, focus);
  mode_ = kStateImages;
  fit_ = fit;
  // The mask cuts the images when they are drawn and gives the caption its box. Only with the
  // natural fit does it also set the widget's size and shape, which then limits where the mouse
  // counts (see Inside).
  if (!mask_.isNull()) {
    const MaskShape shape = ShapeFromMask(mask_, 0xFFFFFF);
    captionBox_ = shape.captionBox;
    if (fit_ == kFitNatural) {
      resize(mask_.size());
      // An empty region would show the whole window: a 1-pixel region
      // outside the window hides it instead.
      setMask(shape.region.isEmpty() ? QRegion(-1, -1, 1, 1) : shape.region);
    }
  }
  update();
}

void CSkinButton::SetImages(const QImage& skin, const QRect* checked, const QRect* unchecked,
                            const QRect* disabledChecked, const QRect* disabledUnchecked,
                            const QRect* mask, int alignment, const QRect* placement) {
  // Both main images are required; without them the earlier look stays as it was.
  if (!checked || !unchecked) return;
  checked_ = CutImage(skin, checked);
  unchecked_ = CutImage(skin, unchecked);
  disabledChecked_ = disabledChecked ? CutImage(skin, disabledChecked) : checked_;
  disabledUnchecked_ = disabledUnchecked ? CutImage(skin, disabledUnchecked) : unchecked_;
  // A null mask keeps the one from before, while a null placement falls back to the size of the
  // checked image.
  if (mask) mask_ = CutImage(skin, mask);
  sideRect_ = placement ? *placement : QRect(QPoint(0, 0), checked_.size());
  alignment_ = alignment;
  mode_ = kSideImage;
  update();
}

void CSkinButton::SetFont(const facekit::LogFont& font, bool redraw) {
  font_ = facekit::ToQFont(font);
  if (redraw) update();
}

void CSkinButton::SetTextColors(const facekit::ColorRef* normal,
                                const facekit::ColorRef* disabled) {
  // A null pointer leaves that colour unchanged.
  if (normal) textColor_ = *normal;
  if (disabled) disabledColor_ = *disabled;
  update();
}

void CSkinButton::Notify(int notice) {
  if (kind_ == kPushButton && notifier_) notifier_(notice);
}

bool CSkinButton::Inside(const QPoint& pos) const {
  // QWidget::mask() is empty when no shape was set, and then the whole rectangle counts.
  return rect().contains(pos) && (mask().isEmpty() || mask().contains(pos));
}

bool CSkinButton::hitButton(const QPoint& pos) const { return Inside(pos); }

// Left presses do not reach the base class. setDown changes the state without emitting pressed(),
// and a push button's notifier is called before that change.
void CSkinButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractButton::mousePressEvent(event);
  hovering_ = false;
  Notify(kPressed);
  setDown(true);
  leftDown_ = true;
  update();
}

// The second press of a double click has to count as a press, so that the down state is set again
// for the release that follows.
void CSkinButton::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

// What a click means to the checkable kinds: a check box toggles, a radio only turns on. For a
// push button this does nothing; its mouse click comes from mouseReleaseEvent.
void CSkinButton::ActAsReleaseOver() {
  if (kind_ == kCheckBox) setChecked(!isChecked());
  if (kind_ == kRadio) setChecked(true);
}

void CSkinButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractButton::mouseReleaseEvent(event);
  const bool over = Inside(event->position().toPoint());
  if (over) ActAsReleaseOver();
  leftDown_ = false;
  Notify(kReleased);
  setDown(false);
  update();
  // Only push buttons emit clicked() here; a check box or radio reports its change through the
  // toggled() signal of setChecked. The call comes last, when the down state is already cleared.
  if (over && kind_ == kPushButton) click();
}

void CSkinButton::mouseMoveEvent(QMouseEvent* event) {
  if (leftDown_) {
    const bool inside = Inside(event->position().toPoint());
    // While the button is held, the down state follows the pointer: dragging off lifts it and
    // coming back presses it again, with a repaint only at the crossing.
    if (isDown() != inside) {
      setDown(inside);
      update();
    }
  } else if (!hovering_) {
    // Set at the first move, so further moves over the button cause no repaint until a press or
    // leaving clears it.
    hovering_ = true;
    update();
  }
  Notify(kMoved);
}

void CSkinButton::leaveEvent(QEvent* event) {
  hovering_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void CSkinButton::keyPressEvent(QKeyEvent* event) {
  // A check box or radio acts on the key press without going down, so the base class finds nothing
  // to click when the key is released. Repeats are left to the base class, so holding Space does
  // not keep toggling.
  if (kind_ != kPushButton && event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
    ActAsReleaseOver();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

void CSkinButton::focusOutEvent(QFocusEvent* event) {
  // After this, moves count as hovering and no longer press or lift the button.
  leftDown_ = false;
  QAbstractButton::focusOutEvent(event);
}

void CSkinButton::checkStateSet() {
  // Qt calls this from setChecked, so a radio checked by code clears its group just as a clicked
  // one does.
  if (kind_ == kRadio && isChecked() && parentWidget()) {
    // Queued, as a posted message: the siblings see it once this returns.
    for (auto* sibling : parentWidget()->findChildren<CSkinButton*>(Qt::FindDirectChildrenOnly)) {
      if (sibling == this) continue;
      // Copied so that the queued call needs nothing of this button, which may be gone by then. Qt
      // drops the call if the sibling is destroyed first.
      const int value = groupValue_;
      QMetaObject::invokeMethod(
          sibling, [sibling, value] { sibling->OnGroupChecked(value); }, Qt::QueuedConnection);
    }
  }
  update();
}

void CSkinButton::OnGroupChecked(int groupValue) {
  // The kind is not examined, so a checked check box with the same group value is cleared too.
  // Unchecking enters checkStateSet with isChecked() false, so no further messages go out.
  if (isChecked() && groupValue_ == groupValue) {
    setChecked(false);
    update();
  }
}

void CSkinButton::DrawImage(QPainter& painter, const QImage& image, const QRect& target, int fit) {
  if (image.isNull()) return;
  // Tiling comes first and ignores the mask. A tile smaller than the image shows a cut piece of
  // it, not a scaled one.
  if (fit == kFitTile) {
    for (const QRect& tile : TileRects(image.size(), target))
      painter.drawImage(tile.topLeft(), image, QRect(QPoint(0, 0), tile.size()));
    return;
  }
  if (mask_.isNull()) {
    if (fit == kFitNatural)
      painter.drawImage(target.topLeft(), image,
                        QRect(QPoint(0, 0), image.size().boundedTo(target.size())));
    else
      painter.drawImage(target, image);
    return;
  }
  if (fit == kFitNatural) {
    // Image and mask are cut to the same size so that their pixels line up: an image of 40 by 30
    // in a target of 32 by 32 uses 32 by 30.
    const QSize size = image.size().boundedTo(target.size());
    painter.drawImage(target.topLeft(), Masked(image.copy(QRect(QPoint(0, 0), size)),
                                               mask_.copy(QRect(QPoint(0, 0), size)), size));
  } else {
    painter.drawImage(target.topLeft(), Masked(image, mask_, target.size()));
  }
}

void CSkinButton::DrawCaption(QPainter& painter, const QRect& rect, int flags,
                              facekit::ColorRef color) {
  // Keeps the caption's font and pen from leaking into later drawing.
  painter.save();
  if (font_) painter.setFont(*font_);
  painter.setPen(ToQColor(color));
  painter.drawText(rect, flags, text());
  painter.restore();
}

void CSkinButton::DrawStateImages(QPainter& painter) {
  const QRect item = rect();
  QRect caption =
      StateCaptionRect(!mask_.isNull(), fit_, item, captionBox_, focusInset_, normal_.size());
  facekit::ColorRef color = textColor_;
  // The first case that fits wins, so a disabled button ignores press and hover, and a checked one
  // never shows its hover or focus image.
  if (!isEnabled()) {
    if (!disabled_.isNull()) {
      DrawImage(painter, disabled_, item, fit_);
    } else {
      painter.fillRect(item, palette().button());
      DrawImage(painter, normal_, item, fit_);
    }
    caption.translate(-1, -1);
    color = disabledColor_;
  } else if (isDown() || isChecked()) {
    DrawImage(painter, pressed_.isNull() ? normal_ : pressed_, item, fit_);
    // The caption moves with the press, so the press can be seen even when the normal image stands
    // in for a missing pressed one.
    caption.translate(1, 1);
  } else if (normal_.isNull()) {
    painter.fillRect(item, palette().button());
    painter.setPen(palette().dark().color());
    // An outline with a 1-pixel pen covers one pixel more than the rectangle's size, hence the -1
    // to keep it inside.
    painter.drawRect(item.adjusted(0, 0, -1, -1));
  } else if (hovering_ && !hover_.isNull()) {
    DrawImage(painter, hover_, item, fit_);
  } else if (hasFocus() && !focus_.isNull()) {
    DrawImage(painter, focus_, item, fit_);
  } else {
    DrawImage(painter, normal_, item, fit_);
  }
  if (isEnabled() && hasFocus() && focusInset_ > 0) {
    painter.save();
    painter.setPen(QPen(palette().text().color(), 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    // With an inset of 3 on a width of 100 the outline runs from column 3 to column 96, leaving 3
    // pixels free on each side.
    painter.drawRect(item.adjusted(focusInset_, focusInset_, -focusInset_ - 1, -focusInset_ - 1));
    painter.restore();
  }
  DrawCaption(painter, caption, Qt::AlignCenter | Qt::TextSingleLine, color);
}

void CSkinButton::DrawSideImages(QPainter& painter) {
  const QRect item = rect();
  const bool checked = isChecked();
  const QImage* image = nullptr;
  if (!isEnabled()) {
    image = checked ? &disabledChecked_ : &disabledUnchecked_;
  } else if (isDown() || checked) {
    image = &checked_;
  } else if (!unchecked_.isNull()) {
    image = &unchecked_;
  } else {
    // With no unchecked image a plain frame is drawn, and `image` stays null so that the block
    // below is skipped.
    painter.setPen(palette().light().color());
    painter.drawRect(item.adjusted(0, 0, -1, -1));
  }
  if (image && !image->isNull()) {
    const QRect target(SideImagePosition(sideRect_, item, alignment_), sideRect_.size());
    if (mask_.isNull())
      painter.drawImage(target, *image);
    else
      painter.drawImage(target.topLeft(), Masked(*image, mask_, target.size()));
  }
  const QRect area = SideCaptionRect(sideRect_, item, alignment_);
  QFontMetrics metrics(font_ ? *font_ : font());
  const QRect measured = metrics.boundingRect(area, Qt::TextWordWrap, text());
  QRect caption = area;
  // Centres the wrapped text by its measured height: an area 40 high and a text 16 high give 20 -
  // 8 = 12. Only the top edge moves; the bottom stays.
  caption.setTop(area.height() / 2 - measured.height() / 2);
  DrawCaption(painter, caption, Qt::AlignLeft | Qt::TextWordWrap,
              isEnabled() ? textColor_ : disabledColor_);
}

void CSkinButton::paintEvent(QPaintEvent*) {
  // In this mode nothing is painted, not even the caption.
  if (mode_ == kNoDrawing) return;
  QPainter painter(this);
  if (mode_ == kStateImages) DrawStateImages(painter);
  if (mode_ == kSideImage) DrawSideImages(painter);
}

}  // namespace skinctl
