#pragma once
// CRemoteMotionSearch: the motion search of a session ("MS"). A worker walks
// one channel's recorded frames of a day from a start to an end time,
// decodes each, compares it with the one before inside the zones and sends
// an "MS" hit for every frame with motion, then the end message (also when
// the search cannot start, and when the recording ends before the end
// time). A new request stops the running search and waits for its end
// before it replaces the search's fields.

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/recstore/mp4db.h"
#include "remotegate/motion_zones.h"
#include "remotegate/recorded_access.h"
#include "remotegate/search_decoder_bank.h"

namespace rgate {

class CClientSock;

// The 12-byte hit: "MS", year (big-endian), month, day, hour, minute,
// second, milliseconds (big-endian), channel; the end of a search is the
// same with every time byte 0.
std::string MotionSearchMessage(const recstore::SYSTEMTIME* time, int channel);

class CRemoteMotionSearch {
 public:
  static constexpr uint32_t kFrameBufferBytes = 414720;
  static constexpr uint32_t kPictureBytes = 1244160;
  // How long the walk waits for new frames of a search that reaches the
  // newest recording before its end time.
  static constexpr int kNewFrameWaitMs = 3000;

  explicit CRemoteMotionSearch(CClientSock& session) : session_(session) {}
  ~CRemoteMotionSearch();
  CRemoteMotionSearch(const CRemoteMotionSearch&) = delete;
  CRemoteMotionSearch& operator=(const CRemoteMotionSearch&) = delete;

  void OnRequest(const RecordedAccess& access, const char* params);

 private:
  void Stop();
  void Run();
  void Walk();
  bool PastEnd(const recstore::SYSTEMTIME& t) const;
  // The next frame; at the newest recording of today, waits a little for
  // the recorder's next one.
  bool MoveOn();
  bool DecodeCurrent(bool key, int& width, int& height);
  void Send(const recstore::SYSTEMTIME* time);

  CClientSock& session_;
  std::thread worker_;
  std::atomic<bool> run_{false};
  recstore::CMP4DB db_;
  bool open_ = false;
  CSearchDecoderBank bank_;
  CMotionComparer comparer_;
  recstore::SYSTEMTIME start_{};
  int endHour_ = 0, endMinute_ = 0, endSecond_ = 0;
  int channel_ = 0;
  int sensitivity_ = 0;
  std::vector<uint8_t> frame_, picture_;
};

}  // namespace rgate
