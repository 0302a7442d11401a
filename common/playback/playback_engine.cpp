/*
 * Moves through the recorded frames of a search database, decodes them and hands the pictures to a
 * callback. A database must be open before any seek or step; SeekToTime and MoveToStoredPosition
 * place its cursor and show the frame there, and Walk steps on from the cursor. Each camera has a
 * primed flag per direction, telling whether its decoder can take a frame that is not a key frame
 * or must be given the key frame first. The buffers for data, picture and text are reused by each
 * decode, so a callback must copy what it wants to keep.
 */
#include "common/playback/playback_engine.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace replay {
namespace {

constexpr int kCameras = 32;
constexpr int kPassesBeforePumping = 2000;
// Key frames stored again in a row at a volume's start that one show
// decodes before it gives up.
constexpr int kMostRefreshes = 64;

bool IsCamera(int camera) { return camera >= 0 && camera < kCameras; }

// Year .. second as one ordered number.
uint64_t SecondKey(const SYSTEMTIME& t) {
  // Each multiplier is above the largest value of its field (month 12 under 13, day 31 under 32),
  // so keys sort in time order. Their difference is not elapsed seconds across a month's end.
  return ((((uint64_t(t.wYear) * 13 + t.wMonth) * 32 + t.wDay) * 24 + t.wHour) * 60 + t.wMinute) *
             60 +
         t.wSecond;
}

// A key frame the database stored again at a volume's start: it refreshes
// its camera's decoder, but is no frame of its (older) time.
bool IsRefresh(const tagSAVEPARAM& h) { return h.keyFrame == 2; }

}  // namespace

CPlaybackEngine::CPlaybackEngine() : CPlaybackEngine(ReadPostFilterSettings(ReplayIniFile())) {}

CPlaybackEngine::CPlaybackEngine(const PostFilterSettings& settings, PictureSizeTable sizes)
    : decoders_(settings, sizes),
      frame_(kFrameBufferBytes),
      key_(kFrameBufferBytes),
      picture_(kPictureBufferBytes),
      text_(kTextBufferBytes) {
  permissions_.fill(1);
}

CPlaybackEngine::~CPlaybackEngine() { CloseDatabase(); }

int CPlaybackEngine::OpenDatabase(const char* path) {
  const std::string wanted = path ? path : "";
  // Opening the same path again keeps the database and its cursor. After a failed open open_ is 0,
  // so the same path is tried afresh.
  if (db_ && open_ && wanted == path_) return 1;
  CloseDatabase();
  db_ = std::make_unique<recstore::CMP4DB>();
  open_ = db_->OpenSearchDataBase(path);
  path_ = wanted;
  return open_;
}

void CPlaybackEngine::CloseDatabase() {
  if (!db_) return;
  if (open_) db_->CloseSearchDataBase();
  db_.reset();
  open_ = 0;
}

int CPlaybackEngine::LoadMonthInformation(int year, int month, uint8_t* days, int flag) {
  return IsOpen() ? db_->GetMonthInfomation(year, month, days, flag) : 0;
}

int CPlaybackEngine::LoadDateInformation(int year, int month, int day, int flag) {
  if (!IsOpen()) return 0;
  // Cells the database does not write stay 0xFF. GetHourCell returns them so, while HasRecordingAt
  // counts them as nothing recorded.
  dayMap_.fill(0xFF);
  return db_->GetDateInformation(year, month, day, dayMap_.data(), 0, flag);
}

uint8_t CPlaybackEngine::GetHourCell(int hour, int camera) const {
  // The map holds 24 hours per camera in a row: camera 2 at hour 5 is cell 2 * 24 + 5 = 53.
  return hour >= 0 && hour < 24 && IsCamera(camera) ? dayMap_[size_t(camera * 24 + hour)] : 0;
}

// Loads the asked day into dayMap_ as a side effect, so GetHourCell answers for that day
// afterwards.
int CPlaybackEngine::HasRecordingAt(const SYSTEMTIME& time, int camera) {
  if (!IsOpen() || LoadDateInformation(time.wYear, time.wMonth, time.wDay, 0) == 0) return 0;
  for (size_t i = 0; i < dayMap_.size(); ++i) dayMapZeroed_[i] = dayMap_[i] == 0xFF ? 0 : dayMap_[i];
  if (!IsCamera(camera) || time.wHour > 23) return 0;
  return dayMapZeroed_[size_t(camera * 24 + time.wHour)] > 0 ? 1 : 0;
}

// The date arguments have no effect; LoadDateInformation must have chosen the day before. minutes,
// when given, needs room for all of minuteMap_, which is copied even if the result is 0.
int CPlaybackEngine::LoadMinuteInformation(int, int, int, int hour, int camera, uint8_t* minutes,
                                           int flag) {
  if (!IsOpen()) return 0;
  minuteMap_.fill(0);
  const int result = db_->GetMinuteInfomation(hour, camera, minuteMap_.data(), flag);
  if (minutes) std::memcpy(minutes, minuteMap_.data(), minuteMap_.size());
  return result;
}

int CPlaybackEngine::MoveFirst(int first, int camera, int mode, const SYSTEMTIME* time,
                               tagSAVEPARAM* header, tagTEXT_HEADER* text) {
  if (!IsOpen() || !time) return 0;
  const int result = db_->MoveFirstPosition(first, camera, mode, time, header, text);
  // Walk ends at the first frame of a day other than the current one, so a successful move has to
  // set that day.
  if (result != 0) TakeDay(*time);
  return result;
}

int CPlaybackEngine::FindNearestMinute(const uint8_t* minutes, int minute) {
  int best = -1, bestDistance = 59;
  for (int m = 0; m < 60; ++m) {
    if (minutes[m] == 0) continue;
    const int distance = std::abs(m - minute);
    // The strict comparison lets the earlier minute win a tie: for minute 30 with recordings at 28
    // and 32 the result is 28. With nothing marked it stays -1.
    if (distance < bestDistance) {
      best = m;
      bestDistance = distance;
    }
  }
  return best;
}

// Asks the database for the first frame of the target's minute, falling back to the nearest
// recorded minute of the same hour, then walks forward by whole seconds and shows the frame it
// stops on. The cursor may have moved even when 0 is returned.
int CPlaybackEngine::SeekToTime(const SYSTEMTIME& time, int camera, tagSAVEPARAM* header) {
  if (!IsOpen() || !IsCamera(camera)) return 0;
  tagSAVEPARAM h{};
  tagTEXT_HEADER t{};
  SYSTEMTIME target = time;
  target.wMilliseconds = 0;
  int result = db_->MoveFirstPosition(0, camera, recstore::kFirstOfMinute, &target, &h, &t);
  if (result == 0) {
    // The minute map answers for the day last loaded: load the time's day.
    uint8_t minutes[60] = {};
    // The order matters: the day is loaded before its minutes, and the minute is range-checked
    // before it indexes the array. A minute that is marked but could not be reached ends the seek,
    // since the nearest search would only pick it again.
    if (LoadDateInformation(time.wYear, time.wMonth, time.wDay, 0) == 0 ||
        LoadMinuteInformation(time.wYear, time.wMonth, time.wDay, time.wHour, camera, minutes,
                              0) == 0 ||
        time.wMinute > 59 || minutes[time.wMinute] != 0)
      return 0;
    const int nearest = FindNearestMinute(minutes, time.wMinute);
    if (nearest < 0) return 0;
    target.wMinute = uint16_t(nearest);
    target.wSecond = 0;
    result = db_->MoveFirstPosition(0, camera, recstore::kFirstOfMinute, &target, &h, &t);
    if (result == 0) return 0;
  }

  // To the last frame at or before the target; a key frame stored again is
  // no frame of its time, so the walk never stops on one.
  const uint64_t goal = SecondKey(target);
  if (!db_->GetCurrentHeader(&h, &t)) return 0;
  // For a goal at second 30, frames at 28, 30, 30 and 31 stop on the first 30; frames at 28 and 31
  // go on to 31 and back to 28. A first frame already past the goal stays.
  while (IsRefresh(h) || SecondKey(h.time) < goal) {
    tagSAVEPARAM next{};
    tagTEXT_HEADER nextText{};
    if (db_->MoveNextPosition(&next, &nextText) != 0) break;  // the last frame is before the goal
    h = next;
    t = nextText;
    if (!IsRefresh(h) && SecondKey(h.time) > goal) {
      // Passed the goal: back to the frame before it (at the oldest frame
      // the one after it stays).
      do {
        if (db_->MovePreviousPosition(&h, &t) != 0) break;
      } while (IsRefresh(h));
      break;
    }
  }
  if (!db_->GetCurrentHeader(&h, &t) || !ShowCurrentFrame(&h, &t)) return 0;
  if (header) *header = h;
  return result;
}

// Primes the decoder with the key frame of the frame at the cursor. Its picture lands in picture_
// and is overwritten by the DecodeCurrent that must follow. A key frame of another camera, or one
// larger than key_, is refused before its data is read.
bool CPlaybackEngine::DecodeFromKeyFrame(const tagSAVEPARAM& header, int* width, int* height) {
  tagSAVEPARAM key{};
  tagDB_DATA_POS place{};
  if (db_->GetCurrentIFrameHeader(&key, nullptr) == 0 || key.camera != header.camera ||
      key.dataLength > kFrameBufferBytes ||
      db_->GetCurrentIFrameData(key_.data(), key.dataLength, nullptr, 0, &place) == 0)
    return false;
  return decoders_.Decode(&key, key_.data(), picture_.data(), width, height, nullptr) > 0;
}

bool CPlaybackEngine::DecodeCurrent(const tagSAVEPARAM& header, int* width, int* height,
                                    tagDB_DATA_POS* place) {
  const uint32_t capacity = std::min(header.dataLength, kFrameBufferBytes);
  // A frame larger than the buffer is refused whole and never decoded from a truncated copy.
  if (header.dataLength > kFrameBufferBytes ||
      db_->GetCurrentData(frame_.data(), capacity, text_.data(), kTextBufferBytes, place) == 0)
    return false;
  return decoders_.Decode(&header, frame_.data(), picture_.data(), width, height, nullptr) > 0;
}

void CPlaybackEngine::Show(const tagSAVEPARAM& header, const tagTEXT_HEADER& text, int width,
                           int height, const tagDB_DATA_POS& place) {
  if (callback_)
    callback_(callbackUser_, &header, picture_.data(), &text, text_.data(), width, height, &place);
}

// Shows the frame at the cursor; if that is a key frame stored again, decodes it and moves on
// until an ordinary frame comes. header and text change only on success and then describe the
// frame shown, which may be a later one than was passed in.
bool CPlaybackEngine::ShowCurrentFrame(tagSAVEPARAM* header, tagTEXT_HEADER* text) {
  if (!IsOpen() || !header) return false;
  if (header->marker != recstore::kRecordMarker) {
    if (notice_) notice_(kTextBadHeader);
    return false;
  }
  tagSAVEPARAM h = *header;
  tagTEXT_HEADER t = text ? *text : tagTEXT_HEADER{};
  // The bound is inclusive: 64 refreshes may be passed and the frame after them is still shown.
  for (int refresh = 0; refresh <= kMostRefreshes; ++refresh) {
    if (h.marker != recstore::kRecordMarker || !IsCamera(h.camera)) return false;
    int width = 0, height = 0;
    tagDB_DATA_POS place{};
    const int camera = h.camera;
    // A refresh has keyFrame 2, so like any key frame it is decoded without priming.
    if (h.keyFrame == 0 && !forwardPrimed_[size_t(camera)]) {
      if (!DecodeFromKeyFrame(h, &width, &height) || !DecodeCurrent(h, &width, &height, &place))
        return false;
    } else if (!DecodeCurrent(h, &width, &height, &place)) {
      forwardPrimed_[size_t(camera)] = false;
      return false;
    }
    forwardPrimed_[size_t(camera)] = true;
    // At most one direction stays primed, so a step the other way starts again from a key frame
    // unless it lands on one.
    backwardPrimed_[size_t(camera)] = false;
    if (IsRefresh(h)) {
      if (db_->MoveNextPosition(&h, &t) != 0) return false;
      continue;
    }
    Show(h, t, width, height, place);
    *header = h;
    if (text) *text = t;
    TakeDay(h.time);
    return true;
  }
  return false;
}

bool CPlaybackEngine::MoveToStoredPosition(uint32_t disk, uint32_t position1, uint32_t position2,
                                           tagSAVEPARAM* header) {
  if (!IsOpen() || !db_) return false;
  char folder[recstore::kMaxPath] = {};
  if (db_->GetDirectory(int(disk), folder) == 0) return false;
  tagSAVEPARAM h{};
  tagTEXT_HEADER t{};
  if (db_->MovePositionDirect(folder, position1, position2, &h, &t) == 0) return false;
  // After a jump no decoder holds the frames before the new position, so all flags must go before
  // the show; ShowCurrentFrame then decodes the key frame first where needed.
  ClearCameraPositions();
  if (!db_->GetCurrentHeader(&h, &t) || !ShowCurrentFrame(&h, &t)) return false;
  forwardPrimed_[h.camera] = true;
  if (header) *header = h;
  return true;
}

// With n = 3 the counter goes 1, 2, 3, and the third frame is taken and resets it. A key frame is
// taken at any count but still adds 1. With n of 1 or less every frame is taken.
bool CPlaybackEngine::CountFrameSkip(int camera, int n, const tagSAVEPARAM& header) {
  uint16_t& counter = skipCounters_[size_t(camera)];
  if (++counter >= n) {
    counter = 0;
    return true;
  }
  return header.keyFrame != 0;
}

bool CPlaybackEngine::StepForward(int n) { return Walk(n, true); }
bool CPlaybackEngine::StepBackward(int n) { return Walk(n, false); }

// Steps until one frame has been shown and then returns false; true means the walk is over. A
// closed database also gives false. Frames that cannot be decoded are passed over, not reported.
bool CPlaybackEngine::Walk(int n, bool forward) {
  if (!IsOpen()) return false;
  std::array<bool, 32>& primed = forward ? forwardPrimed_ : backwardPrimed_;
  std::array<bool, 32>& other = forward ? backwardPrimed_ : forwardPrimed_;
  tagSAVEPARAM h{};
  tagTEXT_HEADER t{};
  int passed = 0;
  // Any result but 0 ends the walk: no further frame, or a failed read.
  auto move = [&] {
    return (forward ? db_->MoveNextPosition(&h, &t) : db_->MovePreviousPosition(&h, &t)) == 0;
  };
  while (move()) {
    // Only frames of hidden cameras add to passed. Once more than 2000 have gone by in this walk,
    // each further move calls pump_, so a long search does not shut out the caller's other work.
    if (passed > kPassesBeforePumping && pump_) pump_(1);
    if (!IsCamera(h.camera)) continue;
    const size_t camera = h.camera;
    // A refresh carries an older time, so it must not be taken for the end of the day.
    if (!IsRefresh(h) && !IsCurrentDay(h.time)) {
      ClearCameraPositions();  // the day is over
      return true;
    }
    if (viewMode_ == 0 && !IsCameraShown(h.camera)) {
      ++passed;
      continue;
    }
    // Audio records are dropped before CountFrameSkip, so they do not use up a step of n.
    if (h.audio != 0) continue;
    if (!IsRefresh(h) && !CountFrameSkip(h.camera, n, h)) continue;
    int width = 0, height = 0;
    tagDB_DATA_POS place{};
    if (h.keyFrame == 0 && !primed[camera]) {
      if (!DecodeFromKeyFrame(h, &width, &height) || !DecodeCurrent(h, &width, &height, &place))
        continue;
      primed[camera] = true;
      other[camera] = false;
    } else {
      // Going backward, the frames before a key frame depend on an earlier one. Both flags are
      // dropped so that the next older frame is decoded from its own key frame.
      if (!forward && h.keyFrame != 0) primed[camera] = other[camera] = false;
      if (!DecodeCurrent(h, &width, &height, &place)) {
        primed[camera] = false;
        continue;
      }
      if (forward) {
        // A frame that is not a key frame gets here only when already primed, so the flag needs
        // setting for key frames alone.
        if (h.keyFrame != 0) primed[camera] = true;
        other[camera] = false;
      }
      if (IsRefresh(h)) continue;
    }
    Show(h, t, width, height, place);
    TakeDay(h.time);
    return false;
  }
  return true;
}

int CPlaybackEngine::GetFirstDay(SYSTEMTIME* day, int disk) {
  return IsOpen() ? db_->GetFirstDayOfSearchDB(day, disk) : 0;
}

int CPlaybackEngine::GetDiskCount() { return IsOpen() ? db_->GetSearchDiskCount() : 0; }

void CPlaybackEngine::SetFrameCallback(void* user, FrameCallback callback) {
  callbackUser_ = user;
  callback_ = callback;
}

void CPlaybackEngine::SetCameraList(int count, const int* cameras) {
  // Walk does not decode hidden cameras, so a camera newly on the list has a decoder that missed
  // frames; clearing the flags makes each start from a key frame.
  ClearCameraPositions();
  cameraList_.clear();
  for (int i = 0; cameras && i < std::clamp(count, 0, kCameras); ++i)
    cameraList_.push_back(cameras[i]);
}

void CPlaybackEngine::SetCameraPermissions(const uint8_t* permissions, int count) {
  if (!permissions) return;
  // Cameras from count upward keep the permission they had.
  std::copy_n(permissions, std::clamp(count, 0, kCameras), permissions_.begin());
}

void CPlaybackEngine::ClearCameraPositions() {
  forwardPrimed_.fill(false);
  backwardPrimed_.fill(false);
}

void CPlaybackEngine::SetCameraPosition(int camera, bool forwardPrimed, bool backwardPrimed) {
  if (!IsCamera(camera)) return;
  forwardPrimed_[size_t(camera)] = forwardPrimed;
  backwardPrimed_[size_t(camera)] = backwardPrimed;
}

bool CPlaybackEngine::IsForwardPrimed(int camera) const {
  return IsCamera(camera) && forwardPrimed_[size_t(camera)];
}

bool CPlaybackEngine::IsBackwardPrimed(int camera) const {
  return IsCamera(camera) && backwardPrimed_[size_t(camera)];
}

bool CPlaybackEngine::IsCameraShown(int camera) const {
  // Modes 1 and 2 ignore both the list and the permissions; in any other mode a camera needs a
  // permission of exactly 1 and a place on the list.
  if (viewMode_ == 1 || viewMode_ == 2) return true;
  if (!IsCamera(camera) || permissions_[size_t(camera)] != 1) return false;
  return std::find(cameraList_.begin(), cameraList_.end(), camera) != cameraList_.end();
}

void CPlaybackEngine::TakeDay(const SYSTEMTIME& time) {
  // Clears the time of day, so currentDay_ holds a date alone.
  currentDay_ = {};
  currentDay_.wYear = time.wYear;
  currentDay_.wMonth = time.wMonth;
  currentDay_.wDay = time.wDay;
}

bool CPlaybackEngine::IsCurrentDay(const SYSTEMTIME& time) const {
  return time.wYear == currentDay_.wYear && time.wMonth == currentDay_.wMonth &&
         time.wDay == currentDay_.wDay;
}

}  // namespace replay
