#include "recorder/frame_router.h"

#include <algorithm>

#include "common/config/event_action.h"
#include "platform/boards/netlens_abi.h"
#include "platform/win/systime.h"
#include "recorder/quad_picture.h"
#include "recorder/recorder_messages.h"

namespace recorder {

namespace {

// The board's sound is IMA ADPCM blocks; recorded with the bits and rate of
// the audio manager's outputs, 16-bit at 8 kHz, which they decode to.
constexpr int kAudioBits = 16;
constexpr int kAudioRate = 8000;
constexpr int kSourceBoard = 1;

}  // namespace

CFrameRouter::CFrameRouter(const CChannelSet& channels, events::CDiskWarningLatch& diskWarning,
                           PostToOwner post)
    : channels_(channels), diskWarning_(diskWarning), post_(std::move(post)) {}

void CFrameRouter::PreviewCallback(void* context, tagM4_PREVIEW_FRAME* frame) {
  auto* router = static_cast<CFrameRouter*>(context);
  if (router == nullptr || frame == nullptr) return;
  boards::CCaptureBoard::BusyScope busy(router->previewBusy_);
  router->OnPreview(*frame);
}

void CFrameRouter::EncodeCallback(void* context, tagM4_ENCODE_FRAME* frame) {
  auto* router = static_cast<CFrameRouter*>(context);
  if (router == nullptr || frame == nullptr) return;
  router->OnEncoded(*frame);
}

bool CFrameRouter::TakeBoardNotice(int board) {
  // Read before it is cleared: the timer asks 40 times a second, and a
  // fault is rare.
  return board >= 0 && board < kBoardNotices &&
         boardNotices_[board].load(std::memory_order_relaxed) && boardNotices_[board].exchange(false);
}

void CFrameRouter::OnPreview(const tagM4_PREVIEW_FRAME& frame) {
  if (frame.data == nullptr || frame.width == 0 || frame.height == 0) return;
  const int width = static_cast<int>(frame.width);
  const int height = static_cast<int>(frame.height);
  const int format = static_cast<int>(frame.status & M4_STATUS_FORMAT_MASK);
  const int first = static_cast<int>(frame.channel);
  if ((frame.status & M4_STATUS_QUAD) != 0) {
    // Each quarter is cut into a picture of its own, which the channel may
    // burn its text into and the view then takes over to draw.
    for (int quarter = 0; quarter < 4; ++quarter) {
      CCameraChannel* target = BoardChannel(first + quarter);
      if (target != nullptr &&
          !ShowQuarter(*target, frame.data, frame.length, width, height, format, quarter,
                       (frame.status & M4_STATUS_QUARTER_LOSS(quarter)) != 0, previewPicture_))
        return;
    }
    return;
  }
  CCameraChannel* target = BoardChannel(first);
  const size_t bytes = static_cast<size_t>(width) * height * PreviewPixelBytes(format);
  if (target == nullptr || frame.length < bytes) return;
  const auto length = static_cast<uint32_t>(bytes);
  const int loss = (frame.status & M4_STATUS_VIDEO_LOSS) != 0;
  // Only a camera with text to burn in needs a picture of its own; the
  // others publish the board's picture as it is, and the view reads it
  // where the feed holds it, only when its cell is on the screen.
  if (target->text().BurnsText()) {
    previewPicture_.assign(frame.data, frame.data + bytes);
    if (target->view().OnPreviewFrame(loss, width, height, format, length, previewPicture_.data(),
                                      true, 0))
      target->view().TakePicture(previewPicture_, width, height, format);
    return;
  }
  auto* board = const_cast<uint8_t*>(frame.data);  // read only: not writable
  if (target->view().OnPreviewFrame(loss, width, height, format, length, board, true, 0, {}, false))
    target->view().TakePicture(frame.data, length, width, height, format);
}

void CFrameRouter::OnEncoded(const tagM4_ENCODE_FRAME& frame) {
  if (frame.kind == M4_KIND_BOARD_FAULT) {
    if (frame.channel >= kBoardNotices) return;
    boardNotices_[frame.channel] = true;
    if (wakeOnNotice_) wakeOnNotice_();
    return;
  }
  const int channel = static_cast<int>(frame.channel);
  if (channel >= channels_.channelCount()) return;
  if (frame.kind == M4_KIND_AUDIO) {
    // The sound of a channel is recorded with every camera that takes it.
    for (int i = 0; i < channels_.channelCount(); ++i) {
      CCameraChannel* target = channels_.at(i);
      if (target != nullptr && target->recorder().audioChannel() == channel) {
        target->recorder().OnEncodedFrame(kSourceBoard, eRecord_, diskHalt_, M4_KIND_AUDIO,
                                          frame.data, kAudioBits, kAudioRate, frame.length, 0);
        if (soundTaker_) soundTaker_(i, frame.data, frame.length);
      }
    }
    return;
  }
  CCameraChannel* target = channels_.at(channel);
  if (target != nullptr && target->recorder().sourceKind() <= 0) HandFrameToChannel(*target, frame);
}

void CFrameRouter::OnNetworkPicture(int camera, const uint8_t* picture, int width, int height,
                                    uint32_t length, int state) {
  CCameraChannel* target =
      camera >= 0 && camera < channels_.channelCount() && camera < 32 ? channels_.at(camera) : nullptr;
  if (target == nullptr || target->recorder().sourceKind() <= 0) return;
  if (picture != nullptr && quadScreen_ && ((quadSources_ >> camera) & 1) != 0) {
    // The quarters in turn through one buffer: each view takes it over.
    const int views = std::min(channels_.channelCount(), 32);
    std::vector<uint8_t>& cut = networkPictures_[static_cast<size_t>(camera)];
    for (int quarter = 0; quarter < 4 && camera + quarter < views; ++quarter) {
      CCameraChannel* view = quarter == 0 ? target : BoardChannel(camera + quarter);
      if (view != nullptr &&
          !ShowQuarter(*view, picture, length, width, height, kPreviewBgr24, quarter, false, cut))
        break;
    }
  } else {
    ShowNetworkPicture(*target, camera, picture, width, height, length, state);
  }
  if (picture == nullptr) return;
  // The recording takes its own copy: the channel may write into it.
  std::vector<uint8_t>& frame = networkFrames_[static_cast<size_t>(camera)];
  frame.assign(picture, picture + length);
  target->recorder().OnEncodedFrame(0, eRecord_, diskHalt_, channel::kKeyFrame, frame.data(),
                                    width, height, length, 0);
}

void CFrameRouter::ShowNetworkPicture(CCameraChannel& target, int camera, const uint8_t* picture,
                                      int width, int height, uint32_t length, int state) {
  // A picture shows itself; without one the view shows the connection state.
  // A source that ended or failed is lost; one still connecting keeps its
  // state (no loss before the first picture, no end of a loss before the next).
  int loss = 0;
  if (picture == nullptr)
    loss = state == NETLENS_CONNECTING ? target.recorder().lossState() : state != NETLENS_CONNECTED;
  // As for the board: a copy to burn the text into only when there is text.
  const bool burn = picture != nullptr && target.text().BurnsText();
  std::vector<uint8_t>& shown = networkPictures_[static_cast<size_t>(camera)];
  if (burn) shown.assign(picture, picture + length);
  // Read only unless burnt; an empty picture is none.
  auto* handed = burn ? shown.data() : length > 0 ? const_cast<uint8_t*>(picture) : nullptr;
  const bool draw =
      target.view().OnPreviewFrame(loss, width, height, 0, picture != nullptr ? length : 0,
                                    handed, true, picture == nullptr ? state : 0, {}, burn);
  if (picture == nullptr) return;
  if (draw && burn)
    target.view().TakePicture(shown, width, height, 0);
  else if (draw)
    target.view().TakePicture(picture, length, width, height, 0);
}

bool CFrameRouter::ShowQuarter(CCameraChannel& target, const uint8_t* picture, uint32_t length,
                               int width, int height, int format, int quarter, bool loss,
                               std::vector<uint8_t>& cut) {
  if (!CutQuarter(picture, length, width, height, format, quarter, &cut)) return false;
  const auto bytes = static_cast<uint32_t>(cut.size());
  if (target.view().OnPreviewFrame(loss, width / 2, height / 2, format, bytes, cut.data(), true, 0))
    target.view().TakePicture(cut, width / 2, height / 2, format);
  return true;
}

CCameraChannel* CFrameRouter::BoardChannel(int index) const {
  CCameraChannel* target = index < channels_.channelCount() ? channels_.at(index) : nullptr;
  return target != nullptr && target->recorder().sourceKind() <= 0 ? target : nullptr;
}

void CFrameRouter::HandFrameToChannel(CCameraChannel& target, const tagM4_ENCODE_FRAME& frame) {
  channel::CChannelRecorder& recorder = target.recorder();
  if (frame.kind <= M4_KIND_INTER_FRAME) ++deliveredFrames_;
  if (CFrameRateDisplay* rates = frameRates_)
    rates->Count(recorder.channel(), frame.kind <= M4_KIND_INTER_FRAME, win::GetTickCount());
  const int result = recorder.OnEncodedFrame(
      kSourceBoard, eRecord_, diskHalt_, frame.kind, frame.data, static_cast<int>(frame.width),
      static_cast<int>(frame.height), frame.length, static_cast<int>(frame.videoLoss));
  if (result == -2) {
    // One warning (and one popup) until the database stores a frame again:
    // the raiser keeps the latch.
    const bool first = !diskWarning_.IsRaised();
    target.RaiseEvent(dvr::config::EK_DISK_WARNING, 1, 1, 0);
    const bool rearmed = popupRearmed_.exchange(false);
    if ((first || rearmed) && diskWarningPopup_) post_(WM_DB_FAILURE);
  } else if (result == 1 && recorder.lastFrameStored()) {
    diskWarning_.OnFrameStored();
    if (frame.kind <= M4_KIND_INTER_FRAME) ++savedFrames_;
  }
}

}  // namespace recorder
