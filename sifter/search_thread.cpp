/*
 * Walks one camera's frames between two times on a worker thread and hands them to a callback. Run
 * finds the starting point first: LoadDay and FindHour pick an hour with records, LoadMinutes and
 * FindMinute a minute, where the database is positioned. From there StepFrame and Skip go record
 * by record to the end time or the last record. These steps share current_, the search point, and
 * state_, which stays above 0 while the walk goes on.
 */
#include "sifter/search_thread.h"

#include <algorithm>
#include <compare>
#include <cstring>
#include <ctime>

#include "common/config/config_file.h"
#include "sifter/results_file.h"

namespace sifter {

namespace {

using recstore::SYSTEMTIME;

// The first part that differs decides: {2024, 5, 31} against {2024, 6, 1} gives -1 by the month,
// whatever the days are.
int Compare(std::initializer_list<int> a, std::initializer_list<int> b) {
  const auto order = std::lexicographical_compare_three_way(a.begin(), a.end(), b.begin(), b.end());
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

}  // namespace

CSearchThread::CSearchThread(recstore::CMP4DB& db, int camera, const SYSTEMTIME& start,
                             const SYSTEMTIME& end, FrameCallback onFrame, EndCallback onEnd)
    : db_(db),
      camera_(camera),
      start_(start),
      end_(end),
      current_(start),
      onFrame_(std::move(onFrame)),
      onEnd_(std::move(onEnd)),
      frame_(kFrameBufferBytes, 0),
      text_(kMaxTextBytes, '\0') {
  SetSkipCount(dvr::config::ConfigFile().Int("SYSTEM", "MOTIONSIFTSKIP", 0));
  current_.wMilliseconds = 0;
}

CSearchThread::~CSearchThread() { Stop(); }

void CSearchThread::Start() {
  stop_ = false;
  worker_ = std::thread([this] { Run(); });
}

void CSearchThread::Stop() {
  stop_ = true;
  if (worker_.joinable()) worker_.join();
}

void CSearchThread::Join() {
  if (worker_.joinable()) worker_.join();
}

void CSearchThread::Run() {
  while (state_ > 0 && !stop_) {
    // A day without records also gives -1 but leaves state_ above 0, so the loop tries the day
    // that NextDay has set.
    if (LoadDay() < 0) continue;
    int found;
    // 98 means that the hour had no minute left and current_ already stands on the next hour with
    // records.
    while ((found = LoadMinutes()) == 98 && !stop_) {
    }
    if (found < 0 || stop_) break;
    while (!stop_ && StepFrame()) {
    }
  }
  // Called on the worker's thread, also after Stop.
  if (onEnd_) onEnd_(state_);
}

int CSearchThread::CompareDay() const {
  return Compare({current_.wYear, current_.wMonth, current_.wDay},
                 {end_.wYear, end_.wMonth, end_.wDay});
}

int CSearchThread::CompareDayHour() const {
  return Compare({current_.wYear, current_.wMonth, current_.wDay, current_.wHour},
                 {end_.wYear, end_.wMonth, end_.wDay, end_.wHour});
}

int CSearchThread::LoadDay() {
  std::memset(dayMap_, 0, sizeof dayMap_);
  if (!db_.GetDateInformation(current_.wYear, current_.wMonth, current_.wDay, dayMap_,
                              recstore::kDayMapCameraMajor, 0)) {
    NextDay();
    // When the range runs out on a day without records, the end is reported as no data.
    if (state_ < 0) state_ = kStateNoData;
    return -1;
  }
  return FindHour();
}

// Looks for the next hour with records, from current_ on and over day ends, loading the map of
// each new day.
int CSearchThread::FindHour() {
  while (state_ > 0) {
    if (CompareDay() > 0) {
      state_ = kStateRangeEnd;
      return -1;
    }
    for (int hour = current_.wHour; hour < 24; ++hour) {
      if (CompareDay() == 0 && hour > end_.wHour) {
        state_ = kStateRangeEnd;
        return -1;
      }
      // The map holds 24 hours per camera, one camera after another: camera 2 at hour 5 is entry
      // 53.
      if (dayMap_[camera_ * 24 + hour] == 0) continue;
      // A later hour is searched from its start; only the hour asked for keeps its minute and
      // second.
      if (hour != current_.wHour) current_.wMinute = current_.wSecond = 0;
      current_.wHour = static_cast<uint16_t>(hour);
      return 0;
    }
    NextDay();
    if (state_ < 0) return -1;
    std::memset(dayMap_, 0, sizeof dayMap_);
    if (!db_.GetDateInformation(current_.wYear, current_.wMonth, current_.wDay, dayMap_,
                                recstore::kDayMapCameraMajor, 0))
      return -1;  // the walk loads the next day again
  }
  return -1;
}

// The next calendar day at 00:00:00 (a day's length changes with daylight saving).
void CSearchThread::NextDay() {
  std::tm tm{};
  tm.tm_year = current_.wYear - 1900;
  tm.tm_mon = current_.wMonth - 1;
  // mktime puts an overrun right: day 32 of January becomes 1 February.
  tm.tm_mday = current_.wDay + 1;
  // Noon keeps an hour's shift by daylight saving from landing on another day.
  tm.tm_hour = 12;
  tm.tm_isdst = -1;
  std::mktime(&tm);
  current_.wYear = static_cast<uint16_t>(tm.tm_year + 1900);
  current_.wMonth = static_cast<uint16_t>(tm.tm_mon + 1);
  current_.wDay = static_cast<uint16_t>(tm.tm_mday);
  current_.wHour = current_.wMinute = current_.wSecond = 0;
  if (CompareDay() > 0) state_ = kStateRangeEnd;
}

int CSearchThread::LoadMinutes() {
  // An hour whose minutes cannot be read is treated as empty.
  if (!db_.GetMinuteInfomation(current_.wHour, camera_, minutes_, 0)) {
    std::memset(minutes_, 0, sizeof minutes_);
  }
  const int found = FindMinute();
  if (found != 98) return found;
  current_.wMinute = current_.wSecond = 0;
  // Hour 23 becomes 24 here. FindHour then finds no hour left to try and goes on to the next day.
  current_.wHour = static_cast<uint16_t>(current_.wHour + 1);
  if (FindHour() < 0) {
    if (state_ > 0) state_ = kStateNoData;
    return -1;
  }
  return 98;
}

int CSearchThread::FindMinute() {
  if (CompareDayHour() > 0) {
    state_ = kStateRangeEnd;
    return -1;
  }
  for (int minute = current_.wMinute; minute < 60; ++minute) {
    // The end minute counts only in the end's own hour; earlier hours are searched to minute 59.
    if (CompareDayHour() == 0 && minute > end_.wMinute) {
      state_ = kStateRangeEnd;
      return -1;
    }
    if (minutes_[minute] == 0) continue;
    if (minute != current_.wMinute) current_.wSecond = 0;
    current_.wMinute = static_cast<uint16_t>(minute);
    current_.wMilliseconds = 0;
    recstore::tagSAVEPARAM header{};
    // Places the database on the minute's first frame, from where StepFrame reads on.
    if (!db_.MoveFirstPosition(0, camera_, recstore::kFirstOfMinute, &current_, &header, nullptr)) {
      state_ = kStateNoData;
      return -1;
    }
    // A walk that begins on a delta frame has to hand over its key first.
    if (header.keyFrame == 0) keyNeeded_ = true;
    return 0;
  }
  return 98;
}

// Handles the record at the current position and moves on. False means that the walk is over and
// state_ holds the reason.
bool CSearchThread::StepFrame() {
  recstore::tagSAVEPARAM stored{};
  recstore::tagTEXT_HEADER text{};
  if (!db_.GetCurrentHeader(&stored, &text)) {
    state_ = kStateNoData;
    return false;
  }
  const std::time_t at = LocalSeconds(stored.time);
  if (at > LocalSeconds(end_)) {
    state_ = kStateRangeEnd;
    return false;
  }
  // The walk starts at the first frame of a minute, so it can meet frames before the start second.
  // A key among them is noted, since the first frame inside the range may build on it.
  if (at < LocalSeconds(start_)) {
    if (stored.keyFrame == 1) keyNeeded_ = true;
    return Skip();
  }
  if (stored.audio != 0) return Skip();  // sound frames hold no picture to compare
  current_ = stored.time;
  recstore::tagDB_DATA_POS position{};
  bool keyHanded = false;
  if (keyNeeded_) {
    keyNeeded_ = false;
    recstore::tagSAVEPARAM key{};
    if (db_.GetCurrentIFrameHeader(&key, nullptr) &&
        db_.GetCurrentIFrameData(frame_.data(), kFrameBufferBytes, nullptr, 0, &position)) {
      tagSEARCH_FRAME_HEADER header = FrameHeaderOf(key, position);
      // The key goes out with key flag 2 and list flag 0: it is there for the decoder and is not a
      // result.
      header.keyFlag = 2;
      header.listFlag = 0;
      header.textFlag = 0;
      onFrame_(header, frame_.data(), nullptr, nullptr);
    }
    // frame_ was used for the key, so the current frame's header must not go out with those bytes.
    // It is handed over only when the text branch has read the frame again.
    keyHanded = true;
  } else if (!db_.GetCurrentData(frame_.data(), kFrameBufferBytes, nullptr, 0, &position)) {
    return Skip();
  }
  tagSEARCH_FRAME_HEADER header = FrameHeaderOf(stored, position);
  if (header.textFlag == 1 && text.textLength > 0) {
    // A text of 20 characters asks for 21 bytes with its terminator, and never for more than text_
    // holds.
    const uint32_t capacity = std::min<uint32_t>(text.textLength + 1, kMaxTextBytes);
    if (db_.GetCurrentData(frame_.data(), kFrameBufferBytes, text_.data(), capacity, &position))
      onFrame_(header, frame_.data(), &text, text_.data());
  } else if (!keyHanded) {
    onFrame_(header, frame_.data(), nullptr, nullptr);
  }
  return Skip();
}

// Moves on by skip_ + 1 records, so 0 goes to the next one and 4 up to five ahead. It stops early
// on a picture key frame, so none is jumped over.
bool CSearchThread::Skip() {
  recstore::tagSAVEPARAM next{};
  for (int i = 0; i <= skip_; ++i) {
    if (db_.MoveNextPosition(&next, nullptr) != recstore::kMoved) {
      // Running out of records counts as reaching the end of the range.
      state_ = kStateRangeEnd;
      return false;
    }
    if (next.keyFrame != 0 && next.audio == 0) break;
  }
  return true;
}

}  // namespace sifter
