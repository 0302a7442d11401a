#pragma once
// CSearchThread: the motion search's worker. It walks one camera's recorded
// frames from a start to an end time through the database (day map, minute
// map, frames), hands each frame in the range to the engine (the key frame a
// frame needs first, marked 2 and not listed) and skips MOTIONSIFTSKIP frames
// between two, never past a picture key frame. It ends with state -100 (the
// range or the data ended) or -101 (the database gave nothing), and stops
// at once when asked.

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "platform/recstore/mp4db.h"
#include "sifter/search_frame.h"

namespace sifter {

inline constexpr int kStateRunning = 1;
inline constexpr int kStateRangeEnd = -100;
inline constexpr int kStateNoData = -101;

class CSearchThread {
 public:
  using FrameCallback =
      std::function<void(tagSEARCH_FRAME_HEADER& header, const uint8_t* data,
                         const recstore::tagTEXT_HEADER* textHeader, const char* text)>;
  using EndCallback = std::function<void(int state)>;

  // The skip count from MOTIONSIFTSKIP of section SYSTEM of halvane.dat.
  CSearchThread(recstore::CMP4DB& db, int camera, const recstore::SYSTEMTIME& start,
                const recstore::SYSTEMTIME& end, FrameCallback onFrame, EndCallback onEnd);
  ~CSearchThread();  // stops and joins
  CSearchThread(const CSearchThread&) = delete;
  CSearchThread& operator=(const CSearchThread&) = delete;

  void SetSkipCount(int skip) { skip_ = skip < 0 ? 0 : skip; }
  int skipCount() const { return skip_; }
  void Start();
  // Asks the worker to stop and waits for its end.
  void Stop();
  // Waits for the worker's own end.
  void Join();
  int state() const { return state_; }
  // The walk itself, on the calling thread (Start runs it on the worker).
  void Run();

 private:
  int LoadDay();
  int FindHour();
  void NextDay();
  int LoadMinutes();
  int FindMinute();
  bool StepFrame();
  bool Skip();
  // The current day (and hour) against the end's.
  int CompareDay() const;
  int CompareDayHour() const;

  recstore::CMP4DB& db_;
  int camera_;
  recstore::SYSTEMTIME start_, end_, current_;
  FrameCallback onFrame_;
  EndCallback onEnd_;
  int skip_ = 0;
  bool keyNeeded_ = false;
  std::atomic<int> state_{kStateRunning};
  std::atomic<bool> stop_{false};
  uint8_t dayMap_[768] = {};
  uint8_t minutes_[60] = {};
  std::vector<uint8_t> frame_;
  std::vector<char> text_;
  std::thread worker_;
};

}  // namespace sifter
