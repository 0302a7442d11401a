// The core's screen (split, page, size, views) and the frames of the board.
#include <QImage>

extern "C" {
#include <libavutil/pixfmt.h>
}

#include "platform/win/systime.h"
#include "recorder/recorder_core.h"
#include "recorder/recorder_messages.h"

namespace recorder {

int CRecorderCore::SetSplit(int split, int page) {
  if (split < 1) return 0;
  {
    std::lock_guard guard(layoutLock_);
    const int oldPage = layout_.page();
    if (!layout_.SetLayout(screenSize_, split, QRect(QPoint(0, 0), size()))) return 0;
    layout_.SetPage(page >= 0 ? page : oldPage);
    if (board_.state() != CCaptureBoard::kClosed &&
        board_.SetPreviewSplitAndStartCh(split, layout_.firstCamera()) == 0) {
      layout_.SetPage(oldPage);
      return 0;
    }
    currentSplit_ = split;
    RepositionViews();
  }
  update();
  return 1;
}

int CRecorderCore::NextPage(bool skipEmpty) {
  if (currentSplit_ >= 32 || currentSplit_ >= channels_) return 0;
  std::lock_guard guard(layoutLock_);
  const int oldPage = layout_.page();
  int page = layout_.NextPage();
  if (skipEmpty) {
    for (;;) {
      bool any = false;
      for (int cell = 0; cell < currentSplit_; ++cell) any = any || CameraShows(layout_.CameraOfCell(cell));
      if (any) break;
      page = layout_.NextPage();
      if (layout_.page() == oldPage) break;
    }
  }
  (void)page;
  if (layout_.page() == oldPage) return 0;
  win::Sleep(10);
  if (board_.SetPreviewStartCh(layout_.firstCamera()) == 0) {
    layout_.SetPage(oldPage);
    return 0;
  }
  NotifyOwner(WM_SPLIT_CHANGED, currentSplit_, layout_.firstCamera());
  RepositionViews();
  update();
  return 1;
}

void CRecorderCore::SetScreenSize(int mode) {
  screenSize_ = std::clamp(mode, 0, 2);
  const QRect rect = screenRects_[screenSize_];
  setGeometry(rect);
  if (currentSplit_ > 0) SetSplit(currentSplit_, -1);
}

void CRecorderCore::SetActiveViewCount(int count) {
  activeViews_ = count;
  for (int i = 0; i < viewCount_; ++i) {
    if (views_[i]) views_[i]->SetEnabled(i < count);
  }
  update();
}

void CRecorderCore::RepositionViews() {
  for (int i = 0; i < viewCount_; ++i) {
    if (!views_[i]) continue;
    const int cell = layout_.CellOfCamera(i);
    views_[i]->Place(cell >= 0 ? layout_.CellRect(cell) : QRect(), cell >= 0);
  }
}

bool CRecorderCore::CameraShows(int camera) const {
  if (camera < 0 || camera >= viewCount_ || !views_[camera]) return false;
  return layout_.CellOfCamera(camera) >= 0;
}

void CRecorderCore::SaveColors() {
  for (int camera = 0; camera < activeViews_ && camera < channels_; ++camera) {
    uint8_t b = 0, c = 0, s = 0, h = 0;
    if (board_.GetColor(camera, &b, &c, &s, &h)) {
      config_.SaveCameraColor(camera, b, c, s, h, system_->overlayBoard);
    }
  }
}

void CRecorderCore::PreviewCallback(void* context, tagM4_PREVIEW_FRAME* frame) {
  auto* core = static_cast<CRecorderCore*>(context);
  if (core == nullptr || frame == nullptr) return;
  CCaptureBoard::BusyScope busy(core->previewBusy_);
  core->OnPreview(*frame);
}

void CRecorderCore::EncodeCallback(void* context, tagM4_ENCODE_FRAME* frame) {
  auto* core = static_cast<CRecorderCore*>(context);
  if (core == nullptr || frame == nullptr) return;
  core->OnEncoded(*frame);
}

void CRecorderCore::OnPreview(const tagM4_PREVIEW_FRAME& frame) {
  if (frame.data == nullptr || frame.width == 0 || frame.height == 0) return;
  const int width = static_cast<int>(frame.width);
  const int height = static_cast<int>(frame.height);
  const auto layout = (frame.status & M4_STATUS_FORMAT_MASK) == M4_FORMAT_UYVY
                          ? codecs::PixelLayout::Uyvy
                          : codecs::PixelLayout::Bgr24BottomUp;
  if (frame.length < codecs::PictureBytes(layout, width, height)) return;
  QImage picture(width, height, QImage::Format_RGB888);
  codecs::PictureView target{};
  target.format = AV_PIX_FMT_RGB24;
  target.width = width;
  target.height = height;
  target.data[0] = picture.bits();
  target.linesize[0] = static_cast<int>(picture.bytesPerLine());
  if (!previewConverter_.Convert(codecs::ViewOf(layout, width, height, frame.data), target)) return;
  const int first = static_cast<int>(frame.channel);
  if ((frame.status & M4_STATUS_QUAD) != 0) {
    // Split 4: one picture holds the four channels of the board.
    const int halfW = width / 2, halfH = height / 2;
    for (int quarter = 0; quarter < 4; ++quarter) {
      const int channel = first + quarter;
      if (channel >= channels_ || !views_[channel]) continue;
      const QImage part = picture.copy((quarter % 2) * halfW, (quarter / 2) * halfH, halfW, halfH);
      views_[channel]->OnPreview(part, (frame.status & M4_STATUS_QUARTER_LOSS(quarter)) != 0);
    }
    return;
  }
  if (first < 0 || first >= channels_ || !views_[first]) return;
  views_[first]->OnPreview(picture, (frame.status & M4_STATUS_VIDEO_LOSS) != 0);
}

void CRecorderCore::OnEncoded(const tagM4_ENCODE_FRAME& frame) {
  if (frame.kind == M4_KIND_BOARD_FAULT) {
    if (frame.channel < kBoardNotices) boardNotices_[frame.channel] = true;
    return;
  }
  const int channel = static_cast<int>(frame.channel);
  if (channel >= channels_ || channel >= activeViews_) return;
  const EncodedFrame encoded{.kind = frame.kind,
                             .data = frame.data,
                             .length = frame.length,
                             .width = frame.width,
                             .height = frame.height,
                             .videoLoss = frame.videoLoss != 0};
  if (frame.kind == M4_KIND_AUDIO) {
    // The sound of a channel is recorded with every camera that takes it.
    for (int i = 0; i < channels_; ++i) {
      if (views_[i] && views_[i]->audioChannel() == channel) {
        views_[i]->OnEncodedFrame(encoded, diskHalt_);
      }
    }
    return;
  }
  if (!views_[channel]) return;
  const int result = views_[channel]->OnEncodedFrame(encoded, diskHalt_);
  if (result == 1) {
    ++savedFrames_;
    saveFailed_ = false;
  } else if (result == -2 && !saveFailed_.exchange(true)) {
    PostToOwner(WM_DB_FAILURE, 0, 0);
  }
}

}  // namespace recorder
