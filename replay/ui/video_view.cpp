/*
 * Keeps one frame for a screen, paints it stretched to the widget and passes mouse actions on to
 * the display manager. StoreFrame, ClearFrame and ReplacePicture change the stored frame and ask
 * for a repaint; paintEvent then builds the screen from that state, with text, region and
 * selection border on top. While region selection is on, a left drag over a frame is tracked in
 * region_, and the release converts it to picture pixels for the manager. Otherwise a left press
 * selects the view.
 */
#include "replay/ui/video_view.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "platform/captioner/captioner.h"
#include "replay/ui/display_manager.h"

namespace replay {

namespace {

constexpr uint16_t kMarker = 0x0202;

// All three conditions must hold: a header without the marker, with show other than 1 or with no
// text length burns nothing.
bool TextShown(const recstore::tagTEXT_HEADER& header) {
  return header.marker == kMarker && header.show == 1 && header.textLength > 0;
}

// The black copy, one pixel right and down, is drawn first so that the white text lies over it and
// stays readable on bright pictures.
void ShadowedText(QPainter& painter, QPoint at, const QString& text) {
  painter.setPen(Qt::black);
  painter.drawText(at + QPoint(1, 1), text);
  painter.setPen(Qt::white);
  painter.drawText(at, text);
}

}  // namespace

// Burnt the way the recorder burns it: the same captioner, font mapping,
// colour and place.
void BurnOverlayText(captioner::CCaptioner& captioner, QImage& picture,
                     const recstore::tagTEXT_HEADER& header, const std::string& text) {
  // Returning here leaves the picture untouched, its pixel format included.
  if (!TextShown(header) || picture.isNull()) return;
  captioner.SetFont(header.font);
  captioner.SetColor(header.colour);
  captioner.SetPosition(header.x, header.y);
  captioner.InsertText(picture, text, nullptr, nullptr);
}

// For a single picture. A caller that burns frame after frame passes its own captioner, as
// paintEvent does.
void BurnOverlayText(QImage& picture, const recstore::tagTEXT_HEADER& header, const std::string& text) {
  captioner::CCaptioner captioner;
  BurnOverlayText(captioner, picture, header, text);
}

CVideoView::CVideoView(QWidget* parent, CDisplayManager& manager, int number)
    : QWidget(parent), manager_(manager), camera_(number) {
  setObjectName("screen");
  setGeometry(0, 0, 320, 240);
}

void CVideoView::StoreFrame(const ShownFrame& frame) {
  frame_ = frame;
  hasFrame_ = true;
  update();
}

void CVideoView::ClearFrame() {
  hasFrame_ = false;
  frame_ = {};
  update();
}

// Only the picture changes; caption and text header stay, so paintEvent burns the same overlay
// text into the new picture.
void CVideoView::ReplacePicture(const QImage& picture) {
  if (!hasFrame_) return;
  frame_.picture = picture;
  update();
}

bool CVideoView::GetText(std::string& text) const {
  if (frame_.text.empty()) return false;
  text = frame_.text;
  return true;
}

bool CVideoView::HasOverlayText() const { return TextShown(frame_.textHeader); }

void CVideoView::SetSelected(bool selected) {
  selected_ = selected;
  update();
}

void CVideoView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (hasFrame_ && !frame_.picture.isNull()) {
    if (manager_.overlay()) {
      if (HasOverlayText()) {
        // The text goes into a converted copy, so frame_.picture stays without it and turning the
        // overlay off needs no new frame.
        QImage shown = frame_.picture.convertToFormat(QImage::Format_RGB32);
        BurnOverlayText(captioner_, shown, frame_.textHeader, frame_.text);
        painter.drawImage(rect(), shown);
      } else {
        painter.drawImage(rect(), frame_.picture);
      }
      // drawText takes the baseline, so the ascent is added to put the top of the text about 5
      // pixels below the edge.
      ShadowedText(painter, QPoint(5, 5 + painter.fontMetrics().ascent()), QString::fromStdString(frame_.caption));
    } else {
      painter.drawImage(rect(), frame_.picture);
    }
  } else {
    painter.fillRect(rect(), QColor(0x20, 0x28, 0x30));
    QFont font = painter.font();
    // The label grows with the view: 240 pixels high gives 30, while 80 would give 10 and is
    // raised to 12.
    font.setPixelSize(std::max(12, height() / 8));
    painter.setFont(font);
    ShadowedText(painter, QPoint(5, 5 + painter.fontMetrics().ascent()), manager_.EmptyLabel(viewNumber_));
  }
  if (region_) {
    painter.setPen(QPen(Qt::yellow, 1, Qt::DashLine));
    painter.drawRect(region_->normalized());
  }
  if (selected_) {
    painter.setPen(QPen(Qt::red, 2));
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
  }
}

void CVideoView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (manager_.regionSelection() && hasFrame_) {
    region_ = QRect(event->position().toPoint(), QSize(1, 1));
    return;
  }
  manager_.SelectView(camera_);
}

void CVideoView::mouseMoveEvent(QMouseEvent* event) {
  if (!region_) return;
  region_->setBottomRight(event->position().toPoint());
  update();
}

// The rectangle is copied and region_ reset before the manager is called, so the view no longer
// holds a drag by then. If the frame was cleared during the drag, no region is reported.
void CVideoView::mouseReleaseEvent(QMouseEvent* event) {
  if (!region_ || event->button() != Qt::LeftButton) return;
  region_->setBottomRight(event->position().toPoint());
  const QRect chosen = region_->normalized();
  region_.reset();
  update();
  if (!frame_.picture.isNull()) manager_.RegionChosen(camera_, ViewToPicture(chosen, size(), frame_.picture.size()));
}

// QRect::right() and bottom() are the last pixels inside, hence the + 1 for the excluded edge.
// With a view 320 wide and a picture 640 wide, columns 10 to 19 become 20 to 40. A drag that ends
// outside the view is clamped, so 400 gives 800 and then 640.
PixelRect ViewToPicture(const QRect& area, QSize view, QSize picture) {
  if (view.isEmpty()) return {};
  const auto x = [&](int v) { return std::clamp(v * picture.width() / view.width(), 0, picture.width()); };
  const auto y = [&](int v) { return std::clamp(v * picture.height() / view.height(), 0, picture.height()); };
  return {x(area.left()), y(area.top()), x(area.right() + 1), y(area.bottom() + 1)};
}

// Qt sends the first click of a double click as an ordinary press, so outside region selection a
// left double click has already selected the view when it gets here.
void CVideoView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) manager_.ToggleSingleCamera(camera_);
  if (event->button() == Qt::RightButton) manager_.StepThumbnail(false, camera_);
}

}  // namespace replay
