#pragma once
// CLiveStreamHandler: one connection of the live-stream port. It parses the
// client's 26-byte records (the session key, then the channels and picture
// wanted) and makes the sending passes: each pass queues one frame of the
// next channel with a new frame, or a status. The server calls it with the
// connection's lock held.

#include <cstdint>

#include "common/records/live_records.h"
#include "remotegate/live_channels.h"
#include "remotegate/live_tickets.h"

namespace rgate {

class CLiveKeyGuard;
struct tagSTREAM_CONTEXT;

struct LiveStreamServices {
  CLiveTickets* tickets = nullptr;
  CLiveKeyGuard* keyGuard = nullptr;
  int modemSpeed = 0;  // the server's ModemSpeed
};

class CLiveStreamHandler {
 public:
  enum class Pass { kClose, kQueued, kNothing, kIdle };

  explicit CLiveStreamHandler(const LiveStreamServices& services);

  // A new connection.
  void Reset();
  // Parses the records received (the server runs a pass after them). False:
  // the connection closes (no ticket for the key, or not for this address).
  bool OnReceive(tagSTREAM_CONTEXT& context);
  // One sending pass. kClose: the ticket is gone or past its deadline, or
  // too many errors; kIdle: no channel had a new frame.
  Pass SendNextFrame(tagSTREAM_CONTEXT& context);
  bool HasTicket() const { return ticket_.sessionKey != 0; }
  // True when a channel of the client's has a frame newer than it was sent.
  bool HasNewFrame(const uint32_t (&newest)[kLiveSequenceEntries]) const {
    return FindChannelWithNewFrame(channels_, newest, 0, kLiveChannels) >= 0;
  }

 private:
  bool TakeTicket(const tagSTREAM_CONTEXT& context, uint32_t key);
  Pass SendStatus(tagSTREAM_CONTEXT& context, int channel, int outcome);

  LiveStreamServices services_;
  tagLIVE_TICKET ticket_{};
  LiveChannelArray channels_{};
  uint32_t newest_[kLiveSequenceEntries] = {};
  int next_ = 0;
  int errors_ = 0;
  bool haveRecord_ = false;
  tagLIVE_REQUEST current_{};
  uint8_t lastSizeMode_ = 0;
  uint8_t lastQuality_ = 0;
  CLiveFrameMaker maker_;
};

}  // namespace rgate
