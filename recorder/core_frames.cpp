// The frames of the capture board handed to the channels, and the channels'
// reports to the core.
#include "common/config/event_action.h"
#include "recorder/quad_picture.h"
#include "recorder/recorder_core.h"
#include "recorder/recorder_messages.h"

namespace recorder {

namespace {

// Without an audio manager the board's sound is taken as 16-bit, 8 kHz.
constexpr int kAudioBits = 16;
constexpr int kAudioRate = 8000;
constexpr int kSourceBoard = 1;

}  // namespace

void CRecorderCore::PreviewCallback(void* context, tagM4_PREVIEW_FRAME* frame) {
  auto* core = static_cast<CRecorderCore*>(context);
  if (core == nullptr || frame == nullptr) return;
  boards::CCaptureBoard::BusyScope busy(core->previewBusy_);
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
  const int format = static_cast<int>(frame.status & M4_STATUS_FORMAT_MASK);
  const int first = static_cast<int>(frame.channel);
  // The channel may burn its text into the picture: it gets a copy.
  auto show = [this](int index, int loss, int w, int h, int pixelFormat) {
    CCameraChannel* target = index < channels_ ? channelAt(index) : nullptr;
    if (target == nullptr) return;
    const auto length = static_cast<uint32_t>(previewPicture_.size());
    if (target->view().OnPreviewFrame(loss, w, h, pixelFormat, length, previewPicture_.data(),
                                      true, 0)) {
      target->view().Draw(0, previewPicture_.data(), w, h, pixelFormat, length);
    }
  };
  if ((frame.status & M4_STATUS_QUAD) != 0) {
    for (int quarter = 0; quarter < 4; ++quarter) {
      if (!CutQuarter(frame.data, frame.length, width, height, format, quarter, &previewPicture_))
        return;
      show(first + quarter, (frame.status & M4_STATUS_QUARTER_LOSS(quarter)) != 0, width / 2,
           height / 2, format);
    }
    return;
  }
  const size_t bytes = static_cast<size_t>(width) * height * PreviewPixelBytes(format);
  if (frame.length < bytes) return;
  previewPicture_.assign(frame.data, frame.data + bytes);
  show(first, (frame.status & M4_STATUS_VIDEO_LOSS) != 0, width, height, format);
}

void CRecorderCore::OnEncoded(const tagM4_ENCODE_FRAME& frame) {
  if (frame.kind == M4_KIND_BOARD_FAULT) {
    if (frame.channel < kBoardNotices) boardNotices_[frame.channel] = true;
    return;
  }
  const int channel = static_cast<int>(frame.channel);
  if (channel >= channels_) return;
  if (frame.kind == M4_KIND_AUDIO) {
    // The sound of a channel is recorded with every camera that takes it.
    for (int i = 0; i < channels_; ++i) {
      CCameraChannel* target = channelAt(i);
      if (target != nullptr && target->recorder().audioChannel() == channel) {
        target->recorder().OnEncodedFrame(kSourceBoard, eRecord_, diskHalt_, M4_KIND_AUDIO,
                                          frame.data, kAudioBits, kAudioRate, frame.length, 0);
      }
    }
    return;
  }
  CCameraChannel* target = channelAt(channel);
  if (target != nullptr && target->recorder().sourceKind() <= 0) HandFrameToChannel(*target, frame);
}

void CRecorderCore::HandFrameToChannel(CCameraChannel& target, const tagM4_ENCODE_FRAME& frame) {
  channel::CChannelRecorder& recorder = target.recorder();
  const int result = recorder.OnEncodedFrame(
      kSourceBoard, eRecord_, diskHalt_, frame.kind, frame.data, static_cast<int>(frame.width),
      static_cast<int>(frame.height), frame.length, static_cast<int>(frame.videoLoss));
  if (result == -2) {
    // One warning (and one popup) until the database stores a frame again:
    // the raiser keeps the latch.
    const bool first = !diskWarning_.IsRaised();
    target.RaiseEvent(dvr::config::EK_DISK_WARNING, 1, 1, 0);
    if (first && diskWarningPopup_) PostToOwner(WM_DB_FAILURE, 0, 0);
  } else if (result == 1 && recorder.lastFrameStored()) {
    diskWarning_.OnFrameStored();
    if (frame.kind <= M4_KIND_INTER_FRAME) ++savedFrames_;
  }
}

// The holiday table is not kept yet: every day follows the weekly schedule.
int CRecorderCore::HolidayMode(int, const win::SYSTEMTIME&) { return -1; }

void CRecorderCore::ReportRecording(int channel, int indicator) {
  PostToOwner(WM_RECORDING_STATE, static_cast<uintptr_t>(channel), indicator);
}

void CRecorderCore::ReportLoss(int channel, int loss) {
  PostToOwner(WM_LOSS_STATE, static_cast<uintptr_t>(channel), loss);
}

}  // namespace recorder
