/*
 * Turns a connection's received bytes into the channels and picture wanted, then fills its send
 * queue by at most one message a pass. OnReceive has to come first: its first good record fetches
 * the ticket, and SendNextFrame answers kClose without one. Both work on channels_, where records
 * set what is wanted and passes note the last sequence sent. Each pass moves next_ past the
 * channel it handled, except after a stream's first frame. One handler serves a slot's successive
 * connections, so Reset must run between them.
 */
#include "remotegate/live_stream_handler.h"

#include <cstring>

#include "remotegate/live_key_guard.h"
#include "remotegate/live_stream_context.h"
#include "remotegate/steady_ms.h"

namespace rgate {
namespace {

// Bad records tolerated in a row: the sixth makes OnReceive return false, and a good one sets the
// count back to 0.
constexpr int kMaxErrors = 5;
constexpr int kStreamInitValue = 256;

}  // namespace

CLiveStreamHandler::CLiveStreamHandler(const LiveStreamServices& services)
    : services_(services), maker_(kStreamInitValue, false) {
  Reset();
}

void CLiveStreamHandler::Reset() {
  next_ = 0;
  channels_ = LiveChannelArray{};
  std::memset(newest_, 0, sizeof newest_);
  current_ = tagLIVE_REQUEST{};
  haveRecord_ = false;
  ticket_ = tagLIVE_TICKET{};
  lastSizeMode_ = 0;
  lastQuality_ = 0;
  errors_ = 0;
}

bool CLiveStreamHandler::TakeTicket(const tagSTREAM_CONTEXT& context, uint32_t key) {
  const uint64_t now = SteadyMs();
  if (services_.keyGuard->IsRefused(context.peer, now)) return false;
  const auto ticket = services_.tickets->Find(key);
  // The key serves only the address that got it in the hello.
  if (!ticket || context.peer != ticket->peerAddress) {
    // An unknown key and a key used from another address count alike against the peer.
    services_.keyGuard->RecordFailure(context.peer, now);
    return false;
  }
  ticket_ = *ticket;
  return true;
}

bool CLiveStreamHandler::OnReceive(tagSTREAM_CONTEXT& context) {
  while (context.end - context.parse >= kLiveStreamRecordBytes) {
    const char* bytes = context.receive + context.parse;
    tagLIVE_REQUEST record{};
    std::memcpy(&record, bytes + 2, sizeof record);
    if (bytes[0] != 'I' || bytes[1] != 'R') {
      current_ = tagLIVE_REQUEST{};
      haveRecord_ = false;
      // Records are found only by counting from parse, so after a bad prefix the rest of the
      // buffer has no known boundary and is dropped whole.
      context.parse = context.end = 0;
      return ++errors_ <= kMaxErrors;
    }
    const bool restart = record.restart == '1' || record.restart == '2';
    // Compared before current_ is overwritten below, while it still holds the previous record.
    if (!haveRecord_ || record.sizeMode != current_.sizeMode || restart)
      for (LiveChannel& ch : channels_)
        if (!ch.known) ch.started = false;
    current_ = record;
    haveRecord_ = true;
    // Unlike current_, these two outlive a bad record, so resuming with the same picture settings
    // does not restart the channels already known.
    if (record.sizeMode != lastSizeMode_ || record.quality != lastQuality_) {
      lastSizeMode_ = record.sizeMode;
      lastQuality_ = record.quality;
      for (LiveChannel& ch : channels_) ch.started = false;
    }
    // The key is looked up once per connection; later records keep the ticket already held,
    // whatever key they carry.
    if (!HasTicket() && !TakeTicket(context, record.sessionKey)) return false;
    CameraAllowance allowed{};
    for (int i = 0; i < kLiveChannels; ++i) allowed[i] = ticket_.cameraFlags[i] != 0;
    ApplyChannelMask(channels_, record.channelMask, allowed);
    errors_ = 0;
    context.parse += kLiveStreamRecordBytes;
  }
  if (context.parse == context.end) {
    context.parse = context.end = 0;
  } else if (tagSTREAM_CONTEXT::kReceiveBytes - context.end < kLiveStreamRecordBytes) {
    // Moves the partial record, under 26 bytes, to the front. With parse 4056 and end 4080 only 16
    // bytes are free, so 24 bytes move. Without this the room could shrink to 0, and recv would
    // then return 0, which the server takes for a closed peer.
    std::memmove(context.receive, context.receive + context.parse, context.end - context.parse);
    context.end -= context.parse;
    context.parse = 0;
  }
  return true;
}

CLiveStreamHandler::Pass CLiveStreamHandler::SendStatus(tagSTREAM_CONTEXT& context, int channel,
                                                        int outcome) {
  const char* code = kLiveFailed;
  if (outcome == -1) {
    code = kLiveIdle;
  } else if (outcome == 0 || outcome == -3) {
    // Reported once until the channel's next frame is queued, so a channel without a picture does
    // not fill the queue with equal statuses.
    if (channels_[channel].reported) return Pass::kNothing;
    channels_[channel].reported = true;
    code = kLiveNoFrame;
  } else if (outcome == -2) {
    code = kLiveRefused;
  }
  const tagLIVE_STATUS status = MakeLiveStatus(channel, code);
  context.Queue(&status, sizeof status, kLivePieceBytes);
  return outcome == -1 ? Pass::kIdle : Pass::kQueued;
}

CLiveStreamHandler::Pass CLiveStreamHandler::SendNextFrame(tagSTREAM_CONTEXT& context) {
  if (errors_ > kMaxErrors || !HasTicket()) return Pass::kClose;
  // The ticket lives as long as the client's session and login; its
  // deadline is the login's time limit, whatever the reconnects.
  const auto ticket = services_.tickets->Find(ticket_.sessionKey);
  // Looked up afresh in each pass, so removing the ticket ends a running stream; the camera flags
  // used below are still those copied by TakeTicket.
  if (!ticket || (ticket->deadlineMs != 0 && SteadyMs() >= ticket->deadlineMs))
    return Pass::kClose;
  int outcome = 0;
  int chosen = -1;
  if (ReadNewestSequences(newest_, kLiveSequenceEntries))
    chosen = FindChannelWithNewFrame(channels_, newest_, next_, kLiveChannels);
  if (chosen >= 0) {
    next_ = chosen;
    // Noted before the frame is made, so a sequence that yields no frame counts as sent too.
    channels_[chosen].lastSentSequence = newest_[chosen];
  } else {
    outcome = -1;
  }
  const int c = next_;
  // Advances on idle passes as well, so successive idle statuses go round the channels; after the
  // last comes 0.
  next_ = (c + 1) % kLiveChannels;
  if (!ticket_.cameraFlags[c]) {
    channels_[c].requested = false;
    return SendStatus(context, c, outcome);
  }
  if (outcome == -1) return SendStatus(context, c, outcome);
  LiveChannel& ch = channels_[c];
  const LiveFrame frame = maker_.Make(c, ch, current_, services_.modemSpeed);
  if (frame.outcome <= 0) return SendStatus(context, c, frame.outcome);
  ch.reported = false;
  context.Queue(frame.message, frame.size(), kLivePieceBytes);
  // The scan starts again at a stream's first frame: the channel's next
  // frame, when there is one, goes out at once.
  if (frame.first()) next_ = c;
  return Pass::kQueued;
}

}  // namespace rgate
