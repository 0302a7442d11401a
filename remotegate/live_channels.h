#pragma once
// What the two live senders (the main session's and the live-stream port's)
// share: each channel's stream state, the channel-mask rule, the modem-speed
// table, and the frame maker that takes a channel's next frame from the
// shared feed as the recorder encoded it, or scales and encodes its raw
// picture again for a client that asked for a smaller picture, a bandwidth or
// a quality.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "common/records/live_records.h"
#include "remotegate/encoder_set.h"
#include "remotegate/live_feed_reads.h"

namespace rgate {

struct LiveChannel {
  bool requested = false;
  bool known = false;     // requested before: the mask rule leaves its stream running
  bool started = false;   // false: the next frame opens a stream with a key frame
  bool reported = false;  // the "no frame" status was sent
  bool failed = false;    // the last read gave no frame
  int quality = 70;       // of re-encoded frames
  int encodedQuality = -1;  // the quality the channel's encoder was made for
  int64_t lastKeySequence = -1;
  int64_t lastSentSequence = -1;
  int64_t lastTakenSequence = -1;  // of the encoded frame taken last
};

using LiveChannelArray = std::array<LiveChannel, kLiveChannels>;

// How many bytes of the frames that are ready the live senders gather into
// one system call (the frame that passes it included).
inline constexpr size_t kLiveGatherBytes = 96000;
using CameraAllowance = std::array<bool, kLiveChannels>;

// Bit i of `mask` requests channel i; a channel not requested before
// restarts, a channel dropped stops. Channels `allowed` leaves out are never
// requested.
void ApplyChannelMask(LiveChannelArray& channels, uint32_t mask, const CameraAllowance& allowed);

// The modem speed in force: the request's digit '1'..'7', else the server's
// code.
int ModemSpeedCode(uint8_t requestDigit, int serverCode);
// The encoder's bandwidth in kbit/s for a modem speed code: 0 for none.
int BandwidthOfModemSpeed(int code);

// The first channel from `from` on (wrapping, `count` channels) that is
// requested and whose newest sequence is not its last sent one; -1 for none.
int FindChannelWithNewFrame(const LiveChannelArray& channels,
                            const uint32_t (&newest)[kLiveSequenceEntries], int from, int count);

// One made frame: its header and the bytes that follow it, or no frame.
struct LiveFrame {
  // Above 0 the frame's length; 0 nothing to send, -2 the read was refused,
  // -3 video lost or the encoder failed.
  int outcome = 0;
  tagLIVE_FRAME_HEADER header{};
  // The whole message: the header, then the frame and its extra data.
  uint8_t* message = nullptr;
  size_t size() const { return sizeof header + header.total; }
  bool first() const { return outcome > 0 && header.continuation == 0; }
};

class CLiveFrameMaker {
 public:
  // `initValue` goes to every encoder made; with `recreateOnQuality` a
  // channel's encoder is made again when its quality changes.
  CLiveFrameMaker(int initValue, bool recreateOnQuality);
  ~CLiveFrameMaker();
  CLiveFrameMaker(const CLiveFrameMaker&) = delete;
  CLiveFrameMaker& operator=(const CLiveFrameMaker&) = delete;

  // The next frame of `channel` for `request`; updates the channel's state
  // (a frame not delivered restarts the channel's stream).
  LiveFrame Make(int channel, LiveChannel& state, const tagLIVE_REQUEST& request,
                 int serverModemCode);
  CEncoderSet& encoders() { return encoders_; }

 private:
  int MakeEncoded(int channel, LiveChannel& state, tagLIVE_FRAME_HEADER& header);
  int MakeReencoded(int channel, LiveChannel& state, const tagLIVE_REQUEST& request,
                    int bandwidth, bool recreate, tagLIVE_FRAME_HEADER& header);

  int initValue_;
  bool recreateOnQuality_;
  std::unique_ptr<uint8_t[]> raw_, scaled_, reencoded_, encoded_, extra_;
  CEncoderSet encoders_;
};

// "XX", the channel as two digits, "00" and the code.
tagLIVE_STATUS MakeLiveStatus(int channel, const char* code);

}  // namespace rgate
