/*
 * Draws a frameless window with a camera band above word-wrapped text. The constructor sets
 * default place, font and colours first and lets the skin replace those it supplies. SetText
 * stores new content and queues the repaint, while the mouse handlers move the window.
 */
#include "replay/ui/text_data_window.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/facekit/facekit.h"

namespace replay {

namespace {

constexpr int kFontItem = 189, kPlaceItem = 190;
constexpr int kBandHeight = 15;

// Red is the lowest byte: 0x0000FF gives pure red.
QColor ColourOf(facekit::ColorRef c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

}  // namespace

CTextDataWindow::CTextDataWindow(QWidget* owner) : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint) {
  setObjectName("screen");
  QRect place(0, 0, 300, 200);
  facekit::GetItemImageRect(kPlaceItem, 3, place);
  // The skin gives the place relative to the owner, but a tool window is positioned in screen
  // coordinates.
  setGeometry(QRect(owner != nullptr ? owner->mapToGlobal(place.topLeft()) : place.topLeft(), place.size()));
  facekit::LogFont logFont{};
  if (facekit::GetItemFont(kFontItem, logFont)) font_ = facekit::ToQFont(logFont);
  facekit::ColorRef first = 0xFFFFFF, second = 0;
  if (facekit::GetItemColors(kFontItem, first, second)) {
    textColour_ = ColourOf(first);
    background_ = ColourOf(second);
  }
}

void CTextDataWindow::SetText(const std::string& text, int camera) {
  text_ = text.substr(0, kMaxText);
  camera_ = camera;
  update();
}

std::string CTextDataWindow::BandText() const {
  return camera_ >= 0 ? "CAM" + std::to_string(camera_ + 1) : std::string();
}

void CTextDataWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), background_);
  const QRect band(0, 0, width(), kBandHeight);
  painter.fillRect(band, QColor(0xE6, 0xE6, 0xE6));
  painter.setPen(Qt::black);
  painter.drawText(band, Qt::AlignCenter, QString::fromStdString(BandText()));
  // Set after the band is drawn, so the band keeps the default font.
  painter.setFont(font_);
  painter.setPen(textColour_);
  painter.drawText(rect().adjusted(2, kBandHeight + 2, -2, -2), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                   QString::fromUtf8(text_.data(), static_cast<int>(text_.size())));
}

void CTextDataWindow::mousePressEvent(QMouseEvent* event) {
  // With the window at (100,50), a press at (110,70) stores (10,20); dragging to (130,90) then
  // moves the window to (120,70).
  if (event->button() == Qt::LeftButton) dragOffset_ = event->globalPosition().toPoint() - pos();
}

void CTextDataWindow::mouseMoveEvent(QMouseEvent* event) {
  if (dragOffset_ && (event->buttons() & Qt::LeftButton)) move(event->globalPosition().toPoint() - *dragOffset_);
}

}  // namespace replay
