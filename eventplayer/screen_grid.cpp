/*
 * Paints clip frames in child widgets of a window and lays those widgets out as a square split.
 * CreateScreens makes the widgets, SplitRects cuts an area into cells and PlaceScreens matches the
 * two by index, so the screens must exist before they are placed. ShowFrame hands a frame to the
 * first screen, which stores it and draws it at its next paint event.
 */
#include "eventplayer/screen_grid.h"

#include <QPainter>

#include "eventplayer/captioner.h"
#include "platform/win/message_box.h"

namespace eventplayer {

CVideoView::CVideoView(QWidget* parent, int index) : QWidget(parent), index_(index) {
  setObjectName("screen");
  setGeometry(0, 0, 320, 240);
  setAutoFillBackground(false);
}

void CVideoView::StoreFrame(const ClipFrame& frame) {
  frame_ = frame;
  hasFrame_ = true;
  // update() only queues a paint, so of several frames stored before it runs, just the last is
  // drawn.
  update();
}

void CVideoView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  if (!hasFrame_) return;
  if (!showText_) {
    painter.drawImage(rect(), frame_.picture);
    return;
  }
  QImage shown = frame_.picture;
  if (TextShown(frame_.textHeader)) {
    CCaptioner captioner;
    captioner.SetPosition(frame_.textHeader.x, frame_.textHeader.y);
    captioner.SetFont(frame_.textHeader.font);
    captioner.SetColor(frame_.textHeader.colour);
    captioner.InsertText(shown, frame_.text);
  }
  painter.drawImage(rect(), shown);
  const QString caption = QString::fromStdString(frame_.caption);
  // drawText takes the baseline, not the top edge, hence the ascent.
  const int baseline = painter.fontMetrics().ascent();
  painter.setPen(Qt::black);
  painter.drawText(QPoint(6, 6 + baseline), caption);
  painter.setPen(Qt::white);
  painter.drawText(QPoint(5, 5 + baseline), caption);
}

std::vector<QRect> SplitRects(const QRect& area, int count) {
  int side = 0;
  for (int n : {1, 2, 3, 4})
    if (n * n == count) side = n;
  if (side == 0) {
    win::MessageBox("Split Error", "Clip Window");
    return {};
  }
  std::vector<QRect> rects;
  // Whole-number division: 640 x 480 split by 9 gives cells of 213 x 160 and leaves one pixel
  // column at the right uncovered.
  const int w = area.width() / side, h = area.height() / side;
  for (int row = 0; row < side; ++row)
    for (int column = 0; column < side; ++column)
      rects.emplace_back(area.left() + column * w, area.top() + row * h, w, h);
  return rects;
}

CScreenGrid::~CScreenGrid() {
  // Deleting a child widget takes it off its parent's list, so this must run before the parent
  // deletes its children.
  for (CVideoView* screen : screens_) delete screen;
}

bool CScreenGrid::CreateScreens(QWidget* parent, int count) {
  if (count < 0 || count > kMostScreens) return false;
  // Only grows: a count below the present one keeps the surplus screens.
  while (static_cast<int>(screens_.size()) < count)
    screens_.push_back(new CVideoView(parent, static_cast<int>(screens_.size())));
  return true;
}

void CScreenGrid::PlaceScreens(const std::vector<QRect>& rects) {
  for (size_t i = 0; i < screens_.size() && i < rects.size(); ++i) {
    screens_[i]->setGeometry(rects[i]);
    screens_[i]->show();
  }
}

void CScreenGrid::ShowFrame(const ClipFrame& frame) {
  if (!screens_.empty()) screens_.front()->StoreFrame(frame);
}

CVideoView* CScreenGrid::screen(int index) const {
  return index >= 0 && index < count() ? screens_[size_t(index)] : nullptr;
}

}  // namespace eventplayer
