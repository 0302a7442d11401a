/*
 * Runs one motion search at a time on a worker thread and reports through the session's socket.
 * OnRequest joins the former worker, fills the search's fields and starts the next one; that join
 * is why the fields need no lock, and run_, which changes under a running worker, is atomic. Run
 * wraps Walk, so all the walk's early returns lead to the one place that sends the end message.
 * Walk positions the database, then decodes and compares frame by frame.
 */
#include "remotegate/remote_motion_search.h"

#include <chrono>
#include <cstring>
#include <ctime>

#include "remotegate/client_sock.h"
#include "remotegate/recorded_layout.h"

namespace rgate {
namespace {

using recstore::SYSTEMTIME;
using recstore::tagSAVEPARAM;

constexpr int kRetryMs = 1;
constexpr int kNewFramePollMs = 50;

// Compares with the local calendar day; tm_year counts from 1900 and tm_mon from 0, hence the
// offsets.
bool IsToday(const SYSTEMTIME& t) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return t.wYear == local.tm_year + 1900 && t.wMonth == local.tm_mon + 1 && t.wDay == local.tm_mday;
}

}  // namespace

std::string MotionSearchMessage(const SYSTEMTIME* time, int channel) {
  std::string m = "MS";
  PutBeTime(m, time ? *time : SYSTEMTIME{});
  m += static_cast<char>(channel);
  return m;
}

// The worker uses the members, so it has to end before they go; destroying a joinable std::thread
// would also terminate the process.
CRemoteMotionSearch::~CRemoteMotionSearch() { Stop(); }

// The walk looks at run_ between frames and between polls, so the join lasts until the frame in
// hand is done. Without a worker this just clears the flag.
void CRemoteMotionSearch::Stop() {
  run_ = false;
  if (worker_.joinable()) worker_.join();
}

void CRemoteMotionSearch::Send(const SYSTEMTIME* time) {
  const std::string m = MotionSearchMessage(time, channel_);
  session_.SendAll(m.data(), static_cast<int>(m.size()));
}

void CRemoteMotionSearch::OnRequest(const RecordedAccess& access, const char* params) {
  // The running search ends (and lets go of the decoders) before its
  // fields change.
  Stop();
  const int channel = static_cast<uint8_t>(params[14]);
  if (!access.IsShown(channel)) {
    // Built here and not through Send, which would put the former search's channel_ into the
    // message.
    const std::string end = MotionSearchMessage(nullptr, channel);
    session_.SendAll(end.data(), static_cast<int>(end.size()));
    return;
  }
  channel_ = channel;
  start_ = {};
  start_.wYear = static_cast<uint16_t>(ReadBe16(params));
  start_.wMonth = static_cast<uint8_t>(params[2]);
  start_.wDay = static_cast<uint8_t>(params[3]);
  start_.wHour = static_cast<uint8_t>(params[4]);
  start_.wMinute = static_cast<uint8_t>(params[5]);
  start_.wSecond = static_cast<uint8_t>(params[6]);
  // The end is a time of day without a date: for 15:00:00 bytes 11 to 13 hold 15, 0 and 0.
  endHour_ = static_cast<uint8_t>(params[11]);
  endMinute_ = static_cast<uint8_t>(params[12]);
  endSecond_ = static_cast<uint8_t>(params[13]);
  sensitivity_ = static_cast<uint8_t>(params[15]);
  comparer_.SetZones(reinterpret_cast<const uint8_t*>(params + 17));
  // Has to come after Stop, since the worker decodes through the same bank.
  bank_.CloseChannel(channel_);
  // Set before the thread starts, or the walk could find it false and end at once.
  run_ = true;
  worker_ = std::thread([this] { Run(); });
}

// The end second itself still belongs to the search: with an end of 15:00:00 (54000) a frame at
// 15:00:00.900 passes, and one at 15:00:01 (54001) ends the walk.
bool CRemoteMotionSearch::PastEnd(const SYSTEMTIME& t) const {
  const int at = t.wHour * 3600 + t.wMinute * 60 + t.wSecond;
  return at > endHour_ * 3600 + endMinute_ * 60 + endSecond_;
}

void CRemoteMotionSearch::Run() {
  Walk();
  // A search stopped by the next one leaves the end message to it.
  if (run_) Send(nullptr);
}

// On an earlier day a failed move ends the search at once. Today it is tried again about every 50
// ms for up to 3 seconds, unless the search or the session stops.
bool CRemoteMotionSearch::MoveOn() {
  if (db_.MoveNextPosition(nullptr, nullptr) == recstore::kMoved) return true;
  if (!IsToday(start_)) return false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kNewFrameWaitMs);
  while (run_ && !session_.IsStopping() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kNewFramePollMs));
    if (db_.MoveNextPosition(nullptr, nullptr) == recstore::kMoved) return true;
  }
  return false;
}

// With `key` it takes the key frame of the current frame's group, otherwise the current frame.
// Sound gives false, and width and height are set only after a successful read.
bool CRemoteMotionSearch::DecodeCurrent(bool key, int& width, int& height) {
  tagSAVEPARAM frame{};
  const bool have = key ? db_.GetCurrentIFrameHeader(&frame, nullptr) != 0
                        : db_.GetCurrentHeader(&frame, nullptr) != 0;
  if (!have || frame.audio != 0) return false;
  const int read =
      key ? db_.GetCurrentIFrameData(frame_.data(), kFrameBufferBytes, nullptr, 0, nullptr)
          : db_.GetCurrentData(frame_.data(), kFrameBufferBytes, nullptr, 0, nullptr);
  if (read == 0) return false;
  const PictureSize size = SearchPictureSize(frame.sizeCode);
  width = size.width;
  height = size.height;
  int length = static_cast<int>(frame.dataLength);
  return bank_.Decode(channel_, frame.codec, width, height, length, frame_.data(), picture_.data(),
                      static_cast<int>(picture_.size()));
}

void CRemoteMotionSearch::Walk() {
  if (start_.wYear == 0 || start_.wMonth == 0 || start_.wDay == 0) return;
  if (!open_) open_ = db_.OpenSearchDataBase() != 0;
  uint8_t days[32] = {}, day[768];
  std::memset(day, 0xFF, sizeof day);
  // The maps' contents are not looked at; a 0 from either call ends the walk. GetMinuteInfomation
  // below takes an hour but no date, so keep these calls ahead of it.
  if (!open_ || db_.GetMonthInfomation(start_.wYear, start_.wMonth, days, 0) == 0 ||
      db_.GetDateInformation(start_.wYear, start_.wMonth, start_.wDay, day, 0, 0) == 0)
    return;
  frame_.resize(kFrameBufferBytes);
  picture_.resize(kPictureBytes);
  bool positioned = false;
  // Looks for the first hour that has something for the channel. A start of 14:30:05 is used as it
  // is in hour 14, but hour 15 is entered at 15:00:00, so its first half is not lost.
  for (int hour = start_.wHour; hour <= endHour_ && hour < 24 && !positioned && run_; ++hour) {
    uint8_t minutes[60];
    if (db_.GetMinuteInfomation(hour, channel_, minutes, 2) == 0) continue;
    SYSTEMTIME at = start_;
    if (hour != start_.wHour) at.wHour = static_cast<uint16_t>(hour), at.wMinute = at.wSecond = 0;
    positioned =
        db_.MoveFirstPosition(0, channel_, recstore::kAtOrAfterSecond, &at, nullptr, nullptr) != 0;
  }
  if (!positioned) return;
  // The comparer outlives a search, and the first frame must not be measured against the last
  // one's picture.
  comparer_.Reset();
  bool primed = false;
  while (run_ && !session_.IsStopping()) {
    tagSAVEPARAM frame{};
    // A header that cannot be read gets one more try after 1 ms, then the walk ends.
    if (db_.GetCurrentHeader(&frame, nullptr) == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(kRetryMs));
      if (db_.GetCurrentHeader(&frame, nullptr) == 0) break;
    }
    if (PastEnd(frame.time)) break;
    int width = 0, height = 0;
    if (!primed) {
      // The decoder starts from the key frame of the first frame's group.
      primed = true;
      // The result is ignored and the picture is not compared, because this frame comes before the
      // walk's first one.
      if (frame.keyFrame == 0) DecodeCurrent(true, width, height);
    }
    // A key frame the store carried into a new volume repeats an older
    // picture for readers that start there; the walk's decoder already
    // holds the pictures the frames after it build on.
    const bool carried = frame.audio == 0 && frame.keyFrame == 2;
    // The order of the tests keeps Compare from seeing the buffer after a failed decode.
    if (!carried && DecodeCurrent(false, width, height) &&
        comparer_.Compare(picture_.data(), width, height, sensitivity_))
      Send(&frame.time);
    if (!MoveOn()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(kRetryMs));
  }
}

}  // namespace rgate
