#pragma once
// CChannelView: the window of one camera. It shows the camera's latest
// preview picture with the camera's title (or "no video" while the camera
// has none), and stores the camera's encoded frames in the recorded-video
// database. Frames arrive on the capture board's threads; drawing runs on
// the user-interface thread.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include <QImage>
#include <QWidget>

#include "common/config/camera_config.h"

namespace recstore {
class CMP4DB;
}

namespace recorder {

// What the board delivered with one encoded record.
struct EncodedFrame {
  int kind = 0;  // 0 key frame, 1 inter frame, 2 audio, 3 motion data
  const uint8_t* data = nullptr;
  uint32_t length = 0;
  uint32_t width = 0;   // audio: bits per sample
  uint32_t height = 0;  // audio: sample rate
  bool videoLoss = false;
};

class CChannelView : public QWidget {
 public:
  explicit CChannelView(QWidget* parent);

  // camera -1: a spare view without a camera record.
  void Init(int camera, const dvr::config::tagCAMERA_CONFIG* record,
            recstore::CMP4DB* database);

  // Views take frames only while enabled (the core enables the first
  // channel-count views while it runs).
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool IsEnabledForFrames() const { return enabled_; }

  // Preview path (board thread): keeps a copy of the picture.
  void OnPreview(const QImage& picture, bool videoLoss);
  // Encoded-frame path (board thread): 1 stored, 0 not stored (disabled,
  // halted, no data), -2 the database refused it.
  int OnEncodedFrame(const EncodedFrame& frame, bool diskHalt);

  // Places the view at a cell of the screen, or hides it.
  void Place(const QRect& rect, bool visible);

  int camera() const { return camera_; }
  int audioChannel() const { return audioChannel_; }
  QImage HeldPicture() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int camera_ = -1;
  std::string title_;
  int audioChannel_ = -1;
  int sizeCode_ = 0;
  recstore::CMP4DB* database_ = nullptr;
  std::atomic<bool> enabled_{false};
  std::atomic<bool> updatePending_{false};

  mutable std::mutex pictureLock_;
  QImage picture_;
  bool videoLoss_ = true;
};

}  // namespace recorder
