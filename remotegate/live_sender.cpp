#include "remotegate/live_sender.h"

#include <chrono>

#include "remotegate/reply_builder.h"
#include "remotegate/socket_base.h"

namespace rgate {
namespace {

// How long one wait for the feed's frame notice lasts; without a feed, how
// often it is looked for.
constexpr int kFrameWaitMs = 100;
constexpr auto kNoFeedInterval = std::chrono::milliseconds(5);
constexpr int kPassesBetweenRests = 33;

}  // namespace

CLiveSender::CLiveSender(CSocketBase& session, int channelCount, int modemSpeed)
    : session_(session),
      channelCount_(channelCount >= 1 && channelCount <= kLiveChannels ? channelCount : 16),
      modemSpeed_(modemSpeed),
      maker_(100, true) {
  Reset();
}

CLiveSender::~CLiveSender() { Stop(); }

void CLiveSender::OnLiveRequest(const tagLIVE_REQUEST& request, const CameraAllowance& allowed) {
  std::lock_guard lock(lock_);
  change_.request = true;
  change_.live = request;
  change_.allowed = allowed;
  changed_ = true;
  wake_.notify_all();
  if (!worker_.joinable()) {
    run_ = true;
    worker_ = std::thread(&CLiveSender::Run, this);
  } else {
    InterruptFrameWaits();
  }
}

void CLiveSender::OnChannelSelect(const char (&text)[kLiveChannels], const CameraAllowance& allowed) {
  std::lock_guard lock(lock_);
  change_.select = true;
  std::copy(std::begin(text), std::end(text), change_.text);
  change_.allowed = allowed;
  changed_ = true;
  wake_.notify_all();
  InterruptFrameWaits();
}

void CLiveSender::Stop() {
  {
    std::lock_guard lock(lock_);
    run_ = false;
    wake_.notify_all();
  }
  if (worker_.joinable()) {
    InterruptFrameWaits();
    worker_.join();
  }
}

void CLiveSender::Run() {
  int passes = 0;
  while (run_) {
    if (!SendNextFrame() && run_) Reset();
    if (++passes % kPassesBetweenRests == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void CLiveSender::Reset() {
  cursor_ = 0;
  channels_ = LiveChannelArray{};
  for (LiveChannel& ch : channels_) ch.lastSentSequence = 0;
}

void CLiveSender::ForceChannelZero() {
  if (!allowed_[0]) return;
  channels_[0].requested = true;
  channels_[0].started = false;
}

void CLiveSender::TakeChanges() {
  Change change;
  {
    std::lock_guard lock(lock_);
    change = change_;
    change_ = Change{};
    changed_ = false;
  }
  if (!change.request && !change.select) return;
  allowed_ = change.allowed;
  if (change.request) {
    request_ = change.live;
    ApplyChannelMask(channels_, request_.channelMask, allowed_);
    ForceChannelZero();
  }
  if (change.select) {
    for (int i = 0; i < kLiveChannels; ++i) {
      LiveChannel& ch = channels_[i];
      ch.lastKeySequence = -1;
      ch.reported = false;
      ch.lastSentSequence = 0;
      const char c = change.text[i];
      if (c != '0' && c != '1') continue;
      ch.requested = c == '1' && allowed_[i];
      ch.known = false;
      ch.started = false;
    }
    cursor_ = 0;
    ForceChannelZero();
  }
}

int CLiveSender::TakeNewFrame() {
  const int c = FindChannelWithNewFrame(channels_, newest_, cursor_, channelCount_);
  if (c >= 0) channels_[c].lastSentSequence = newest_[c];
  return c;
}

int CLiveSender::WaitForNewFrame() {
  if (cursor_ >= channelCount_) cursor_ = 0;
  for (;;) {
    // The notice first: a frame published after it, or a change left after
    // it (each interrupts the waits), ends the wait below at once.
    uint32_t notice = 0;
    const bool feed = ReadFrameNotice(&notice);
    if (!run_ || changed_) return -1;
    if (feed && ReadNewestSequences(newest_, channelCount_ + 1)) {
      const int c = TakeNewFrame();
      if (c >= 0) return c;
      WaitForFrameNotice(notice, kFrameWaitMs);
      continue;
    }
    std::unique_lock lock(lock_);
    wake_.wait_for(lock, kNoFeedInterval, [this] { return !run_ || changed_; });
  }
}

void CLiveSender::AddStatus(int channel) {
  LiveChannel& ch = channels_[channel];
  if (ch.reported) return;
  ch.reported = true;
  ch.known = false;
  ch.started = false;
  const tagLIVE_STATUS status = MakeLiveStatus(channel, kLiveNoFrame);
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&status);
  out_.insert(out_.end(), bytes, bytes + sizeof status);
}

void CLiveSender::AddFrame(int c) {
  cursor_ = (c + 1) % channelCount_;
  LiveChannel& ch = channels_[c];
  const LiveFrame frame = maker_.Make(c, ch, request_, modemSpeed_);
  if (frame.outcome <= 0) {
    AddStatus(c);
    return;
  }
  if (!frame.first()) ch.reported = false;
  out_.insert(out_.end(), frame.message, frame.message + frame.size());
  // The scan starts again at a stream's first frame: the channel's next
  // frame, when there is one, goes out at once.
  if (frame.first()) cursor_ = c;
}

bool CLiveSender::SendNextFrame() {
  TakeChanges();
  // Above 16 channels channel 0 streams on even after a reset.
  if (channelCount_ > 16 && allowed_[0]) channels_[0].requested = true;
  int c = WaitForNewFrame();
  if (c < 0) return true;
  // The frames that are there already go with it, in one write of whole
  // messages: no other send of the session comes between their pieces.
  out_.clear();
  do AddFrame(c);
  while (out_.size() < kLiveGatherBytes && run_ && !changed_ &&
         ReadNewestSequences(newest_, channelCount_ + 1) && (c = TakeNewFrame()) >= 0);
  if (out_.empty()) return true;
  return SendPieces(session_, kLivePieceBytes, static_cast<int>(out_.size()),
                    reinterpret_cast<const char*>(out_.data())) > 0;
}

}  // namespace rgate
