/*
 * Shows a QTreeWidget as a flat list whose scroll bars, corner and edge lines are separate widgets
 * placed around it in the same parent. Qt's own scroll bars stay hidden but still hold position
 * and range: the scroll methods change them, and their signals call SyncBars, which passes the
 * change on to the skin bars. Create cuts the images and builds the surrounding widgets; move,
 * resize, show and hide events then keep those in step with the list. Bars and corner are tested
 * before use, because they are not created when their images are missing.
 */
#include "skinctl/skin_list_ctrl.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include "skinctl/dialog_items.h"
#include "skinctl/list_geometry.h"
#include "skinctl/memory_dc.h"
#include "skinctl/skin_header_ctrl.h"
#include "skinctl/skin_scroll_bar.h"
#include "skinctl/skin_static.h"

namespace skinctl {

namespace {

ListFrameStyle FrameOf(int style) {
  return {(style & kStyleBorder) != 0, (style & kStyleHScroll) != 0,
          (style & kStyleVScroll) != 0};
}

}  // namespace

ListSources AllSources(const facekit::ListImages& images) {
  ListSources sources;
  for (size_t i = 0; i < images.size(); ++i) sources[i] = images[i];
  return sources;
}

CSkinListCtrl::CSkinListCtrl(QWidget* parent) : QTreeWidget(parent) {
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setFrameShape(QFrame::NoFrame);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The vertical position counts rows and the horizontal one pixels, so ScrollBy amounts are in
  // those units.
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  QPalette colors = palette();
  colors.setColor(QPalette::Base, Qt::white);
  setPalette(colors);
  for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()}) {
    // The skin bars are made later, in Create; SyncBars skips those that are null, so earlier
    // signals have no effect.
    QObject::connect(bar, &QScrollBar::valueChanged, this, [this] { SyncBars(); });
    QObject::connect(bar, &QScrollBar::rangeChanged, this, [this] { SyncBars(); });
  }
}

CSkinListCtrl::~CSkinListCtrl() {
  // The lines are children of the list's parent, so Qt would not delete them along with the list.
  for (auto& line : lines_) delete line;
  delete hBar_;
  delete vBar_;
  delete corner_;
}

bool CSkinListCtrl::Create(int style, const QRect& rect, QWidget* parent, int controlId,
                           const QImage& skin, const ListSources& sources) {
  style_ = style;
  requested_ = rect;
  const ListFrameStyle frame = FrameOf(style);
  setParent(parent);
  setGeometry(AdjustListRect(rect, frame));
  SetControlId(*this, controlId);
  for (size_t i = 0; i < sources.size(); ++i)
    images_[i] = sources[i] ? skin.copy(*sources[i]) : QImage();
  using namespace facekit;
  if (style & kStyleNoColumnHeader) {
    setHeaderHidden(true);
  } else {
    // A visible header needs all three images. On false the parent, geometry, id and images are
    // already set, but no header, bars or lines have been made.
    if (images_[kListHeader].isNull() || images_[kListHeaderSeparator].isNull() ||
        images_[kListHeaderPressed].isNull())
      return false;
    header_ = new CSkinHeaderCtrl(this);
    // The view takes ownership of the header, which is why the destructor does not delete it.
    setHeader(header_);
    header_->setSectionsClickable(true);
    header_->SetBitmaps(images_[kListHeader], images_[kListHeaderSeparator],
                        images_[kListHeaderPressed]);
    header_->SetFont("Sevenet 7", 15);
  }
  auto allOf = [this](int first) {
    // Checks four slots in a row from `first`, so a bar's arrows, thumb and track must have
    // consecutive indexes. One null image means the whole bar is left out.
    for (int i = first; i < first + 4; ++i)
      if (images_[i].isNull()) return false;
    return true;
  };
  if (allOf(kListUpArrow)) {
    vBar_ = new CSkinScrollBar;
    vBar_->Create(0x50020101, QRect(), parent, this, images_[kListUpArrow],
                  images_[kListDownArrow], images_[kListVThumb], images_[kListVTrack]);
  }
  if (allOf(kListLeftArrow)) {
    hBar_ = new CSkinScrollBar;
    hBar_->Create(0x50020100, QRect(), parent, this, images_[kListLeftArrow],
                  images_[kListRightArrow], images_[kListHThumb], images_[kListHTrack]);
  }
  if (!images_[kListCorner].isNull()) {
    corner_ = new CSkinStatic;
    corner_->Create(QRect(), parent, images_[kListCorner]);
    corner_->hide();
  }
  for (auto& line : lines_) {
    line = new QWidget(parent);
    SetControlId(*line, 0xFFFF);
    // Without this a plain child widget would not fill itself with the black Window colour set
    // below.
    line->setAutoFillBackground(true);
    QPalette colors = line->palette();
    colors.setColor(QPalette::Window, Qt::black);
    line->setPalette(colors);
    line->show();
  }
  RepositionScrollBars();
  // Comes after the show() calls above, and hides again the lines the style does not ask for.
  ShowSurround();
  show();
  return true;
}

void CSkinListCtrl::RepositionScrollBars() {
  // geometry() is in the parent's coordinates, which the surrounding widgets share as children of
  // the same parent.
  const ListSurround around = SurroundOfList(geometry());
  if (vBar_) vBar_->setGeometry(around.verticalBar);
  if (hBar_) hBar_->setGeometry(around.horizontalBar);
  if (corner_) corner_->setGeometry(around.corner);
  // Left, bottom, right: the same order as lineShown in ShowSurround, since both index lines_.
  const QRect places[] = {around.leftLine, around.bottomLine, around.rightLine};
  for (size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i]) lines_[i]->setGeometry(places[i]);
  SyncBars();
}

void CSkinListCtrl::ShowSurround() {
  const ListSurroundShown shown = ShownAroundList(FrameOf(style_));
  if (vBar_) vBar_->setVisible(shown.verticalBar);
  if (hBar_) hBar_->setVisible(shown.horizontalBar);
  if (corner_) corner_->setVisible(shown.corner);
  const bool lineShown[] = {shown.leftLine, shown.bottomLine, shown.rightLine};
  for (size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i]) lines_[i]->setVisible(lineShown[i]);
}

void CSkinListCtrl::SyncBars() {
  if (vBar_) vBar_->SyncToOwner();
  if (hBar_) hBar_->SyncToOwner();
}

QScrollBar* CSkinListCtrl::Model(Qt::Orientation axis) const {
  return axis == Qt::Vertical ? verticalScrollBar() : horizontalScrollBar();
}

int CSkinListCtrl::ScrollPosition(Qt::Orientation axis) const { return Model(axis)->value(); }

int CSkinListCtrl::ScrollLimit(Qt::Orientation axis) const { return Model(axis)->maximum(); }

void CSkinListCtrl::ScrollStep(Qt::Orientation axis, Step step) {
  // Indexed by Step, so the order must match that enum: single step back and forward, then page
  // back and forward.
  static constexpr QAbstractSlider::SliderAction kActions[] = {
      QAbstractSlider::SliderSingleStepSub, QAbstractSlider::SliderSingleStepAdd,
      QAbstractSlider::SliderPageStepSub, QAbstractSlider::SliderPageStepAdd};
  Model(axis)->triggerAction(kActions[step]);
}

void CSkinListCtrl::ScrollBy(Qt::Orientation axis, int amount) {
  QScrollBar* bar = Model(axis);
  // setValue clamps to the bar's range: at value 5 with a maximum of 8, an amount of 10 ends at 8.
  bar->setValue(bar->value() + amount);
}

void CSkinListCtrl::paintEvent(QPaintEvent* event) {
  executeDelayedItemsLayout();  // rows added since the last paint
  QPainter screen(viewport());
  const QRect client = viewport()->rect();
  CMemoryDC dc(screen, client);
  dc.fillRect(client, Qt::white);
  // Called directly instead of through the base paintEvent so that the rows are drawn into dc;
  // that is why the pending layout has to be run above.
  drawTree(&dc, event->region());
}

void CSkinListCtrl::moveEvent(QMoveEvent* event) {
  QTreeWidget::moveEvent(event);
  // Geometry events can arrive before Create has made the bars.
  if (vBar_ && hBar_ && parentWidget()) RepositionScrollBars();
}

void CSkinListCtrl::resizeEvent(QResizeEvent* event) {
  QTreeWidget::resizeEvent(event);
  if (vBar_ && hBar_ && parentWidget()) RepositionScrollBars();
}

void CSkinListCtrl::showEvent(QShowEvent* event) {
  QTreeWidget::showEvent(event);
  if (vBar_ && hBar_) ShowSurround();
}

void CSkinListCtrl::hideEvent(QHideEvent* event) {
  QTreeWidget::hideEvent(event);
  // The surrounding widgets are not children of the list and would stay visible without it;
  // showEvent brings back those the style asks for.
  if (!vBar_ || !hBar_) return;
  vBar_->hide();
  hBar_->hide();
  if (corner_) corner_->hide();
  for (auto& line : lines_)
    if (line) line->hide();
}

}  // namespace skinctl
