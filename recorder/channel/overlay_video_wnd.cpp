/*
 * Wraps the capture board's video window: it places the window to match the screen layout, lays a
 * see-through title layer over it and turns mouse actions into view changes and camera movement.
 * The created_ flag guards the calls to the board, so they do nothing before Create succeeds or
 * after Destroy. An event filter sees the window's paint and mouse events first. A press arms a
 * drag, moves only record the offset, and a timer turns that offset into move commands until the
 * release stops the camera.
 */
#include "recorder/channel/overlay_video_wnd.h"

#include <span>
#include <utility>

#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>

#include "platform/win/systime.h"
#include "recorder/channel/paging_table.h"
#include "recorder/channel/ptz_cursors.h"
#include "recorder/channel/ptz_drag.h"

namespace channel {
namespace {

// A layer over the board's pictures, seen through where nothing is drawn,
// that lets the mouse through to the board's widget.
class TitleLayer : public QWidget {
 public:
  TitleLayer(QWidget* parent, const std::function<void(QPainter&)>& paint)
      : QWidget(parent), paint_(paint) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    if (paint_) paint_(painter);
  }

 private:
  // A reference to the owner's function, not a copy: a function set later is used at the next
  // paint, and the owner must outlive this layer.
  const std::function<void(QPainter&)>& paint_;
};

}  // namespace

COverlayVideoWnd::COverlayVideoWnd(std::filesystem::path boardFolder,
                                   std::function<void(int camera)> showView)
    : board_(std::move(boardFolder)), showView_(std::move(showView)) {
  // Only the interval is set here; the timer runs just while a drag can move a camera.
  ptzTimer_.setInterval(kPtzTimerMs);
  QObject::connect(&ptzTimer_, &QTimer::timeout, this, [this] { OnPtzTimer(); });
}

// The board's widget goes before its library is freed.
COverlayVideoWnd::~COverlayVideoWnd() { Destroy(); }

int COverlayVideoWnd::Create(QWidget* parent, IViewHost* host, int videoStandard,
                             CScreenLayout* layout, int channelCount,
                             const dvr::config::tagCAMERA_CONFIG* cameras) {
  // A second call keeps the existing window and ignores its arguments.
  if (created_) return 1;
  if (!parent) return 0;
  auto* window = static_cast<QWidget*>(
      board_.Create(kWindowName, QB16_WINDOW_STYLE, tagQB16_RECT{}, parent, videoStandard));
  // On failure created_ stays false, so the other methods remain without effect and Create can be
  // called again.
  if (!window) return 0;
  window_ = window;
  host_ = host;
  layout_ = layout;
  window_->installEventFilter(this);
  titles_ = new TitleLayer(window_, paintViews_);
  titles_->show();
  // Must be set before the loop below, since the colour setters do nothing without it.
  created_ = true;
  for (int camera = 0; cameras && camera < channelCount; ++camera) {
    const auto& c = cameras[camera];
    // One zero among the four values leaves all of this camera's colours as the board has them.
    if (!c.brightOv || !c.contrastOv || !c.saturationOv || !c.hueOv) continue;
    SetBrightness(camera, c.brightOv);
    SetContrast(camera, c.contrastOv);
    SetSaturation(camera, c.saturationOv);
    SetHue(camera, c.hueOv);
  }
  return 1;
}

void COverlayVideoWnd::Destroy() {
  if (!created_) return;
  // Cleared first, so events that arrive during the teardown pass through the filter untouched.
  created_ = false;
  // Comes before the window is deleted, as it resets the window's cursor and stops a camera that
  // is still moving.
  StopDrag();
  // The parent may have taken the widget with it already.
  delete window_.data();  // with the title layer
  // The layer is the window's child and was deleted with it, so only the pointer is left to clear.
  titles_ = nullptr;
  board_.DestroyWindow();
}

void COverlayVideoWnd::SetSplit(int split, int page) {
  if (!created_ || !layout_) return;
  const int index = CScreenLayout::SplitIndex(split);
  // A split the layout does not know leaves the present division as it is.
  if (index < 0) return;
  // Splits 6 and 10 are told their page's first camera (of the layout's
  // channel count: a 32-channel system pages them differently), the others
  // the page itself.
  int start = page;
  if (split == 6 || split == 10) {
    const std::span<const int> row = PageRow(split, layout_->channelCount());
    // A page outside the row falls back to camera 0.
    start = page >= 0 && page < static_cast<int>(row.size()) ? row[static_cast<size_t>(page)] : 0;
  }
  board_.SetVideoDivision(index, start);
  // Place adds this offset to the window's size, so it has to be updated first.
  offset_ = layout_->OffsetOf(layout_->screenSize(), index);
  Place();
  window_->update();
}

void COverlayVideoWnd::Refresh() {
  // Applies the layout's current split and page again, offset and placement included.
  if (created_ && layout_) SetSplit(layout_->split(), layout_->page());
}

void COverlayVideoWnd::Place(const Rect* rect) {
  if (!created_ || (!rect && !layout_)) return;
  const Rect& r = rect ? *rect : layout_->screenRect();
  const int width = r.right - r.left, height = r.bottom - r.top;
  // The window is made larger by the split's offset and the mask hides the excess: an 800 x 600
  // area with an offset of 4 and 2 gives a window of 804 x 602 that shows 800 x 600.
  window_->setGeometry(r.left, r.top, width + offset_.x, height + offset_.y);
  window_->setMask(QRegion(0, 0, width, height));
  titles_->setGeometry(0, 0, width, height);
}

int COverlayVideoWnd::Start() { return created_ ? board_.StartVideo() : 0; }
int COverlayVideoWnd::Stop() { return created_ ? board_.StopVideo() : 0; }

void COverlayVideoWnd::Invalidate(int camera) {
  if (!created_) return;
  if (camera == -1) {
    board_.UpdateWindow();
    FillKey();
    return;
  }
  // A camera without a cell in the present layout needs no repaint.
  if (const auto cell = CellRect(camera))
    window_->update(QRect(cell->left, cell->top, cell->right - cell->left, cell->bottom - cell->top));
}

// Every paint of the window keys what it repaints first.
void COverlayVideoWnd::FillKey(const Rect* rect) {
  if (!created_) return;
  if (!rect) {
    window_->update();
    return;
  }
  // Two pixels more on each side. QRect's second corner is inclusive while right and bottom are
  // exclusive, hence +1: left 10 and right 20 repaint columns 8 to 21.
  window_->update(QRect(QPoint(rect->left - 2, rect->top - 2),
                        QPoint(rect->right + 1, rect->bottom + 1)));
}

void COverlayVideoWnd::SetBrightness(int camera, int value) {
  if (created_) board_.SetBrightness(camera, value);
}
void COverlayVideoWnd::SetContrast(int camera, int value) {
  if (created_) board_.SetContrast(camera, value);
}
void COverlayVideoWnd::SetHue(int camera, int value) {
  if (created_) board_.SetHue(camera, value);
}
void COverlayVideoWnd::SetSaturation(int camera, int value) {
  if (!created_) return;
  // The board keeps two saturation values; both get the same number, which is why GetColor reads
  // back only U.
  board_.SetSaturationU(camera, value);
  board_.SetSaturationV(camera, value);
}

int COverlayVideoWnd::GetColor(int camera, int* brightness, int* contrast, int* saturation,
                               int* hue) const {
  if (!created_) return 0;
  // Null pointers are skipped, so a caller can ask for just the values it needs.
  if (brightness) *brightness = board_.GetBrightness(camera);
  if (contrast) *contrast = board_.GetContrast(camera);
  if (saturation) *saturation = board_.GetSaturationU(camera);
  if (hue) *hue = board_.GetHue(camera);
  return 1;
}

std::optional<Rect> COverlayVideoWnd::CellRect(int camera) const {
  if (!created_ || !layout_) return std::nullopt;
  return layout_->CameraRect(camera);
}

int COverlayVideoWnd::CameraAt(QPoint point) const {
  return layout_ ? layout_->HitTest(point.x(), point.y()) : -1;
}

bool COverlayVideoWnd::eventFilter(QObject* watched, QEvent* event) {
  if (!created_ || watched != window_) return false;
  switch (event->type()) {
    case QEvent::Paint: {
      // The board's own painting follows and draws over the key colour.
      QPainter painter(window_);
      painter.fillRect(static_cast<QPaintEvent*>(event)->rect(), QColor::fromRgb(kKeyColour));
      // Returning false lets the event go on to the board's widget; true would suppress its
      // painting. The mouse cases below return true and keep their events from it.
      return false;
    }
    case QEvent::MouseButtonPress: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      OnPress(mouse->position().toPoint(), mouse->button());
      return true;
    }
    case QEvent::MouseButtonDblClick: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      const int camera = CameraAt(mouse->position().toPoint());
      if (mouse->button() == Qt::LeftButton && camera >= 0 && host_)
        host_->ToggleCameraView(camera, 0);
      return true;
    }
    case QEvent::MouseMove: {
      const QPoint offset = static_cast<QMouseEvent*>(event)->position().toPoint() - dragStart_;
      // Moves only note the distance from the press; OnPtzTimer sends the commands, so a fast
      // mouse does not flood the camera with them.
      if (leftDrag_) dragOffset_ = offset;
      // A right drag counts only up and down, so its sideways part is dropped.
      if (rightDrag_) dragOffset_ = QPoint(0, offset.y());
      return true;
    }
    case QEvent::MouseButtonRelease:
      // The release of either button ends the drag.
      StopDrag();
      return true;
    default:
      return false;
  }
}

void COverlayVideoWnd::OnPress(QPoint point, Qt::MouseButton button) {
  const int camera = CameraAt(point);
  const bool left = button == Qt::LeftButton;
  // Presses outside a camera's cell or with other buttons are ignored.
  if (camera < 0 || !host_ || (!left && button != Qt::RightButton)) return;
  if (left) {
    if (showView_) showView_(camera);
    host_->SelectCamera(camera);
  }
  dragCamera_ = camera;
  // The camera is already shown and selected by now; one that cannot move just starts no drag.
  if (!host_->CanMoveCamera(camera)) return;
  leftDrag_ = left;
  rightDrag_ = !left;
  dragStart_ = point;
  // Starts at zero, so the timer cannot act on the offset of an earlier drag.
  dragOffset_ = {};
  ptzTimer_.start();
}

void COverlayVideoWnd::OnPtzTimer() {
  if ((!leftDrag_ && !rightDrag_) || dragCamera_ < 0 || !host_) return;
  const int direction = DragDirection(dragOffset_.x(), dragOffset_.y(), rightDrag_);
  // An offset without a direction changes nothing: a camera already moving goes on until the
  // direction changes or the button is released. The same direction is not sent twice.
  if (direction == kNoDirection || direction == direction_) return;
  // The old movement is stopped before the new one starts, with 5 ms between the two commands.
  if (direction_ != kNoDirection) {
    host_->PtzMove(direction_, 0, dragCamera_);
    win::Sleep(5);
  }
  host_->PtzMove(direction, 1, dragCamera_);
  // Remembered so that the next tick can compare, and so that StopDrag knows which movement to
  // stop.
  direction_ = direction;
  if (window_) window_->setCursor(PtzCursor(direction));
}

// Only a drag that moved a camera is stopped; either way it ends.
void COverlayVideoWnd::StopDrag() {
  leftDrag_ = rightDrag_ = false;
  dragOffset_ = {};
  ptzTimer_.stop();
  // Has to run before the two fields below are reset, as the stop command needs both. Without a
  // movement under way no command is sent, so Destroy can call this at any time.
  if (direction_ != kNoDirection && dragCamera_ >= 0 && host_)
    host_->PtzMove(direction_, 0, dragCamera_);
  direction_ = kNoDirection;
  dragCamera_ = -1;
  if (window_) window_->setCursor(Qt::ArrowCursor);
}

}  // namespace channel
