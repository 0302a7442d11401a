#pragma once
// CLiveSender: the live video of one main-port session. After the client's
// "IR" a worker thread sends the frames of the requested channels to the
// session round-robin over the channels with a new frame, those that are
// there together in one write;
// "NC" changes the channels of a running stream. The request handlers only
// leave their change under the lock; the worker takes it at the start of a
// pass and waits and sends outside the lock, each frame as one message
// (the session's sends held across its pieces, header and frame alike).

#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "remotegate/live_channels.h"

namespace rgate {

class CSocketBase;

class CLiveSender {
 public:
  // `channelCount`: the recorder's channels; `modemSpeed`: the server's
  // ModemSpeed code.
  CLiveSender(CSocketBase& session, int channelCount, int modemSpeed);
  ~CLiveSender();  // stops the worker
  CLiveSender(const CLiveSender&) = delete;
  CLiveSender& operator=(const CLiveSender&) = delete;

  // "IR": the request replaces the last one; the mask, cut to the cameras
  // `allowed`, selects the channels; channel 0 always streams when allowed.
  // Starts the worker unless it runs.
  void OnLiveRequest(const tagLIVE_REQUEST& request, const CameraAllowance& allowed);
  // "NC": one character a channel, '1' on and '0' off; every named channel
  // restarts with a key frame, and so does channel 0.
  void OnChannelSelect(const char (&text)[kLiveChannels], const CameraAllowance& allowed);
  void Stop();

 private:
  struct Change {
    bool request = false;
    tagLIVE_REQUEST live{};
    bool select = false;
    char text[kLiveChannels] = {};
    CameraAllowance allowed{};
  };

  void Run();
  // Sends the next new frame and those already there behind it; false when
  // the send failed.
  bool SendNextFrame();
  void TakeChanges();
  // The next channel with a new frame in newest_, marked as sent; -1 for
  // none.
  int TakeNewFrame();
  // The next channel with a new frame; -1 when stopped or a change waits.
  int WaitForNewFrame();
  void ForceChannelZero();
  // Adds a channel's frame, or its "no frame" status once, to out_.
  void AddFrame(int channel);
  void AddStatus(int channel);
  void Reset();

  CSocketBase& session_;
  const int channelCount_;
  const int modemSpeed_;

  std::mutex lock_;  // guards change_ and the worker's start
  std::condition_variable wake_;
  Change change_;
  std::atomic<bool> changed_{false};
  std::atomic<bool> run_{false};
  std::thread worker_;

  // The worker's own.
  tagLIVE_REQUEST request_{};
  CameraAllowance allowed_{};
  LiveChannelArray channels_{};
  uint32_t newest_[kLiveSequenceEntries] = {};
  int cursor_ = 0;
  CLiveFrameMaker maker_;
  std::vector<uint8_t> out_;  // the messages of one write
};

}  // namespace rgate
