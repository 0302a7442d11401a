#pragma once
// CRemotePlayback: remote playback ("SR") of a session. Each request
// positions the session's playback cursor and/or sends one stepped frame of
// the requested channels (after an optional fast skip), each as recorded
// behind a 48-byte header; a channel's first frame is preceded by its key
// frame. The client paces playback by repeating the request; the server
// waits the requested delay (at most 10 s, cut short by the session's end)
// after each stepped frame. Runs on the session's thread.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/recstore/mp4db.h"
#include "remotegate/recorded_access.h"

namespace rgate {

class CClientSock;

// "SR", the 48-byte playback frame header, then the frame bytes.
std::string PlaybackFrameMessage(const recstore::tagSAVEPARAM& frame, const char* data,
                                 uint32_t length);
// The 48-byte status message: "XX", the channel as 2 digits (99: none), two
// zero bytes, the code, zeros.
std::string PlaybackStatus(int channel, const char* code);

class CRemotePlayback {
 public:
  static constexpr uint32_t kFrameBufferBytes = 1244160;
  static constexpr uint32_t kMaxDelayMs = 10000;
  static constexpr int kMaxExamined = 1000;

  void OnRequest(CClientSock& session, const RecordedAccess& access, const char* params);

 private:
  bool Position(CClientSock& session, const char* params);
  void StepForward(CClientSock& session, bool withSkip, bool restart);
  void StepBackward(CClientSock& session, bool withSkip);
  // Reads the current record into frame_; false (and "0033" sent) when it
  // cannot be read.
  bool ReadCurrent(CClientSock& session, recstore::tagSAVEPARAM& frame, uint32_t& length);
  // The channel's key frame ahead of its first frame.
  void SendOpeningKey(CClientSock& session, int channel);
  // Sends the current frame (after the channel's opening key frame), then
  // waits the delay.
  bool SendStepped(CClientSock& session, const recstore::tagSAVEPARAM& frame, uint32_t length);
  bool Wanted(const recstore::tagSAVEPARAM& frame) const;
  bool BeforeStart(const recstore::tagSAVEPARAM& frame) const;
  void Wait(CClientSock& session) const;

  recstore::CMP4DB db_;
  bool open_ = false;
  std::vector<char> frame_;
  std::vector<char> key_;
  bool video_[RecordedAccess::kCameras] = {};
  bool audio_[RecordedAccess::kCameras] = {};
  bool keySent_[RecordedAccess::kCameras] = {};
  bool positioned_ = false;
  bool currentSent_ = false;  // the frame at the cursor went out already
  int skip_ = 0;
  uint32_t delayMs_ = 0;
  bool skipDone_ = false;
  bool frameSent_ = false;
  int anchor_ = -1;
  int startHour_ = 0, startMinute_ = 0, startSecond_ = 0;
};

}  // namespace rgate
