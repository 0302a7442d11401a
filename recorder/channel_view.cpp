/*
 * Carries preview pictures to the screen and encoded frames into the database. OnPreview stores
 * the newest picture under pictureLock_ and queues a repaint, and paintEvent later takes it out
 * under the same lock. OnEncodedFrame goes straight to the database without touching the picture.
 * Init has to run before frames are enabled, as the fields it sets have no lock.
 */
#include "recorder/channel_view.h"

#include <QMetaObject>
#include <QPainter>

#include "platform/win/systime.h"
#include "recorder/skin_text.h"
#include "platform/recstore/mp4db.h"

namespace recorder {

namespace {

constexpr int kCodecBoard = 5;
constexpr int kNoVideoText = 76;

}  // namespace

CChannelView::CChannelView(QWidget* parent) : QWidget(parent) {
  // Qt no longer clears the background, so paintEvent must cover the whole widget, with the
  // picture or with black.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void CChannelView::Init(int camera, const dvr::config::tagCAMERA_CONFIG* record,
                        recstore::CMP4DB* database) {
  camera_ = camera;
  database_ = database;
  if (record != nullptr) {
    // The name may fill its field without a terminating zero, so the length is bounded by the
    // field.
    title_ = std::string(record->name, strnlen(record->name, sizeof record->name));
    audioChannel_ = record->audioChannel;
    sizeCode_ = record->imageResolution & 0xFF;
  }
  // Camera 0 becomes "CAM 1"; a spare view (-1) stays untitled.
  if (title_.empty() && camera >= 0) title_ = "CAM " + std::to_string(camera + 1);
}

void CChannelView::OnPreview(const QImage& picture, bool videoLoss) {
  if (!enabled_) return;
  {
    std::lock_guard guard(pictureLock_);
    // QImage shares its pixels on assignment, so the lock is held only briefly.
    picture_ = picture;
    videoLoss_ = videoLoss;
  }
  // One repaint request at a time, whatever the frame rate.
  if (!updatePending_.exchange(true)) {
    QMetaObject::invokeMethod(
        this,
        [this] {
          // Cleared before update(), so a picture arriving from here on can queue its own repaint.
          updatePending_ = false;
          update();
        },
        Qt::QueuedConnection);
  }
}

int CChannelView::OnEncodedFrame(const EncodedFrame& frame, bool diskHalt) {
  if (!enabled_ || database_ == nullptr || camera_ < 0 || diskHalt) return 0;
  // Motion data is never stored.
  if (frame.kind == 3 || frame.data == nullptr || frame.length == 0) return 0;
  recstore::tagSAVEPARAM header{};
  header.marker = recstore::kRecordMarker;
  header.time = win::GetLocalTime();
  header.camera = static_cast<uint8_t>(camera_);
  header.codec = kCodecBoard;
  header.dataLength = frame.length;
  header.totalLength = frame.length;
  if (frame.kind == 2) {
    header.audio = 1;
    header.audioBits = static_cast<uint8_t>(frame.width);
    header.audioRate = static_cast<uint16_t>(frame.height);
  } else {
    header.sizeCode = static_cast<uint8_t>(sizeCode_);
    header.keyFrame = frame.kind == 0 ? 1 : 0;
  }
  return database_->SaveImageToDB(&header, frame.data, nullptr, nullptr) ? 1 : -2;
}

void CChannelView::Place(const QRect& rect, bool visible) {
  setGeometry(rect);
  // An empty rectangle hides the view even when it is asked to be visible.
  setVisible(visible && !rect.isEmpty());
}

QImage CChannelView::HeldPicture() const {
  std::lock_guard guard(pictureLock_);
  return picture_;
}

void CChannelView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QImage picture;
  bool loss = true;
  {
    // Only the copy is made under the lock; drawing under it would hold up the board's thread.
    std::lock_guard guard(pictureLock_);
    picture = picture_;
    loss = videoLoss_;
  }
  const QRect area = rect();
  if (!picture.isNull() && !loss) {
    painter.drawImage(area, picture);
  } else {
    painter.fillRect(area, Qt::black);
    if (camera_ >= 0) {
      painter.setPen(QColor(200, 200, 200));
      const std::string text = GetSkinText(kNoVideoText);
      painter.drawText(area, Qt::AlignCenter,
                       QString::fromStdString(text.empty() ? "NO VIDEO" : text));
    }
  }
  painter.setPen(QColor(90, 90, 90));
  // A one-pixel pen draws the right and bottom lines just outside the rectangle, hence the -1.
  painter.drawRect(area.adjusted(0, 0, -1, -1));
  if (!title_.empty()) {
    QFont font = painter.font();
    // A twelfth of the height, kept within 10 to 16: a height of 240 gives 20, so 16, and 96 gives
    // 8, so 10.
    font.setPixelSize(std::max(10, std::min(16, area.height() / 12)));
    font.setBold(true);
    painter.setFont(font);
    const QRect band(area.left() + 4, area.top() + 2, area.width() - 8, font.pixelSize() + 6);
    // The title is drawn in black one pixel down and right, then in white, to stay readable on
    // bright pictures.
    painter.setPen(Qt::black);
    painter.drawText(band.translated(1, 1), Qt::AlignRight | Qt::AlignVCenter,
                     QString::fromStdString(title_));
    painter.setPen(Qt::white);
    painter.drawText(band, Qt::AlignRight | Qt::AlignVCenter, QString::fromStdString(title_));
  }
}

}  // namespace recorder
