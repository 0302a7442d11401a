/*
 * Paints a list header from images instead of the style, while QHeaderView still handles clicks,
 * resizing and section order. The mouse handlers record the item held down and request a repaint;
 * paintEvent reads that state together with the stored images and font. Drawing and update
 * requests go to the viewport, the widget that shows the sections.
 */
#include "skinctl/skin_header_ctrl.h"

#include <QAbstractItemModel>
#include <QMouseEvent>
#include <QPainter>

#include "platform/facekit/skin_types.h"
#include "skinctl/memory_dc.h"
#include "skinctl/skin_colors.h"

namespace skinctl {

CSkinHeaderCtrl::CSkinHeaderCtrl(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
  setSectionsClickable(true);
}

bool CSkinHeaderCtrl::SetBitmaps(const QImage& background, const QImage& separator,
                                 const QImage& pressed) {
  background_ = background;
  separator_ = separator;
  if (!pressed.isNull()) pressedImage_ = pressed;
  viewport()->update();
  return true;
}

void CSkinHeaderCtrl::SetFont(const std::string& face, int height) {
  face_ = face;
  fontHeight_ = height;
  viewport()->update();
}

void CSkinHeaderCtrl::paintEvent(QPaintEvent*) {
  QPainter screen(viewport());
  const QRect client = viewport()->rect();
  CMemoryDC dc(screen, client);
  dc.fillRect(client, ToQColor(kFrameColor));
  dc.drawImage(client, background_);
  facekit::LogFont logFont;
  logFont.faceName = face_;
  logFont.height = fontHeight_;
  dc.setFont(facekit::ToQFont(logFont));
  dc.setPen(Qt::black);
  for (int visual = 0; visual < count(); ++visual) {
    // Sections are walked in the order shown, but model data and pressedItem_ go by the logical
    // index, which differs once columns are moved.
    const int item = logicalIndex(visual);
    if (isSectionHidden(item)) continue;
    const QRect face(sectionViewportPosition(item), 0, sectionSize(item), client.height());
    const bool held = pressed_ && item == pressedItem_;
    dc.drawImage(face, held && !pressedImage_.isNull() ? pressedImage_ : background_);
    // right() is the last pixel column: a face at 0 and 50 wide has right() 49, so the separator
    // fills columns 48 and 49. The text box below ends just before it.
    dc.drawImage(QRect(face.right() - 1, 0, 2, face.height()), separator_);
    const QString text = model() ? model()->headerData(item, orientation()).toString() : QString();
    const QRect box = face.adjusted(2, 2, -2, -2);
    dc.drawText(box, Qt::AlignCenter | Qt::TextSingleLine,
                dc.fontMetrics().elidedText(text, Qt::ElideRight, box.width()));
  }
}

void CSkinHeaderCtrl::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  const int item = logicalIndexAt(p);
  if (item >= 0) {
    pressedItem_ = item;
    pressed_ = true;
    viewport()->update(QRect(sectionViewportPosition(item), 0, sectionSize(item), height()));
  } else {
    pressedItem_ = -1;
    pressed_ = false;
  }
  QHeaderView::mousePressEvent(event);
}

void CSkinHeaderCtrl::mouseReleaseEvent(QMouseEvent* event) {
  // pressedItem_ keeps its value after the release, so only pressed_ tells whether an item is
  // still held.
  pressed_ = false;
  viewport()->update();
  QHeaderView::mouseReleaseEvent(event);
}

}  // namespace skinctl
