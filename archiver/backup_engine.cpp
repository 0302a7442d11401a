/*
 * Moves frames from the search database to the backup database through one pair of buffers per
 * copy call. CopyMinute and CopyRange both find a first position, then loop: judge the frame's
 * time and camera, save it with SaveFrame, and let AfterFrame check for a stop and step on.
 * SaveFrame puts a key frame ahead where the camera still needs one, and Store does the writing.
 * Inside these helpers 1 means go on, and another value becomes the result of the copy.
 */
#include "archiver/backup_engine.h"

#include <ctime>
#include <system_error>
#include <vector>

#include "platform/recstore/time_util.h"
#include "platform/win/paths.h"
#include "platform/win/systime.h"

namespace archiver {
namespace fs = std::filesystem;
using recstore::tagSAVEPARAM;
using recstore::tagTEXT_HEADER;

namespace {

// Whole seconds, so a frame at 59.900 still belongs to second 59 and to its minute.
uint64_t Seconds(const SYSTEMTIME& t) { return recstore::TimeKey(t) / 1000; }

// Year, month and day as one number, such as 20261025, so that dates compare in calendar order.
uint32_t DayOf(int year, int month, int day) { return uint32_t(year * 10000 + month * 100 + day); }

}  // namespace

// The working storage of one copy call.
struct CBackupEngine::Copy {
  int kind = kMinuteCopy;
  fs::path folder;  // the minute copy makes it with its first save
  bool folderMade = false;
  std::vector<uint8_t> frame = std::vector<uint8_t>(kFrameBufferBytes);
  std::vector<char> text = std::vector<char>(kTextBufferBytes);
  tagSAVEPARAM header{};
  tagTEXT_HEADER textHeader{};
  recstore::tagDB_DATA_POS place{};
  // 0 while the camera still needs a key frame in this copy call, 2 once one has been stored.
  int keyMarkers[kBackupCameras] = {};
};

void CBackupEngine::Raise(int code) const {
  if (notices_.status) notices_.status(code);
}

int CBackupEngine::Open(const char* sourcePath) {
  // Cleared even when the database is already open, so an old stop request does not end the next
  // job.
  stop_ = 0;
  if (open_) return 1;
  const int checked = source_.CheckDataBase();
  if (checked != 0 && checked != 1) return 0;
  open_ = source_.OpenSearchDataBase(sourcePath);
  return open_;
}

void CBackupEngine::Close() {
  source_.CloseSearchDataBase();
  open_ = 0;
}

// The times have several fields and the copying thread writes them; the lock keeps a reader from
// seeing half of an update.
SYSTEMTIME CBackupEngine::lastSaved() const {
  std::lock_guard guard(timesMutex_);
  return lastSaved_;
}

SYSTEMTIME CBackupEngine::rangeEnd() const {
  std::lock_guard guard(timesMutex_);
  return rangeEnd_;
}

void CBackupEngine::SetRangeEnd(const SYSTEMTIME& time) {
  std::lock_guard guard(timesMutex_);
  rangeEnd_ = time;
  rangeEnd_.wMilliseconds = 0;
}

void CBackupEngine::NextDay(int year, int month, int day, int* outYear, int* outMonth,
                            int* outDay) {
  // The calendar date, not midnight plus 86,400 s: the day daylight saving
  // ends has 25 hours.
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day + 1;
  // Noon stays on the same date if the clock shifts by an hour, and mktime carries an overflowing
  // day over: 32 October becomes 1 November.
  tm.tm_hour = 12;
  tm.tm_isdst = -1;
  std::mktime(&tm);
  *outYear = tm.tm_year + 1900;
  *outMonth = tm.tm_mon + 1;
  *outDay = tm.tm_mday;
}

FrameCheck CBackupEngine::CheckFrame(const tagBACKUP_SCHEDULE& entry, const tagSAVEPARAM& frame) {
  const SYSTEMTIME end = win::MakeSystemTime(entry.endYear, entry.endMonth, entry.endDay, entry.hour, entry.minute, 0);
  // Time is judged before the camera, so a frame of an unselected camera can end the copy too. The
  // end is second 0 of its minute: for 10:00 a frame at 10:00:00.900 still passes and one at
  // 10:00:01 is past it.
  if (Seconds(frame.time) > Seconds(end)) return kFramePastEnd;
  if (frame.camera >= kBackupCameras || entry.cameras[frame.camera] != 1) return kFramePass;
  return kFrameSave;
}

// Saves copy.header's frame from the buffers; 1, 0 or kCopyTargetFull.
int CBackupEngine::Store(Copy& copy) {
  if (copy.kind == kMinuteCopy && !copy.folderMade) {
    std::error_code ec;
    fs::create_directory(copy.folder, ec);
    // Set whatever the outcome, so the folder is tried once per copy and a failure shows in the
    // save.
    copy.folderMade = true;
  }
  // The marker tells whether the frame has a text; without it the text buffer may hold an older
  // frame's.
  const tagTEXT_HEADER* text =
      copy.textHeader.marker == recstore::kRecordMarker ? &copy.textHeader : nullptr;
  const int saved = target_.SaveImage(&copy.header, copy.frame.data(), text, copy.text.data());
  if (saved == kCopyTargetFull) {
    Raise(kStatusTargetFull);
    return kCopyTargetFull;
  }
  if (saved == 0) {
    Raise(kStatusSaveFailed);
    return 0;
  }
  return 1;
}

// A frame may fill its buffer exactly, but a text must stay at least one byte shorter than its
// own.
static bool FitsBuffers(const tagSAVEPARAM& header, const tagTEXT_HEADER& text) {
  return header.dataLength <= kFrameBufferBytes &&
         (text.marker != recstore::kRecordMarker || text.textLength < kTextBufferBytes);
}

// The key frame ahead of a camera's first picture; 1 to go on with the frame.
int CBackupEngine::SaveKeyFrame(Copy& copy) {
  const int camera = copy.header.camera;
  tagSAVEPARAM key{};
  tagTEXT_HEADER keyText{};
  if (!source_.GetCurrentIFrameHeader(&key, &keyText)) {
    Raise(copy.kind == kMinuteCopy ? kStatusKeyHeaderFailed : kStatusKeyDataFailed);
    return 1;
  }
  // There is no key frame to store. The marker stays 0, so the camera's next picture tries again.
  if (key.dataLength == 0) return 1;
  if (!FitsBuffers(key, keyText)) {
    Raise(kStatusFrameTooLarge);
    // The skipped key frame's own key byte becomes the marker; when it is not 0, the camera makes
    // no further attempt in this copy.
    copy.keyMarkers[camera] = key.keyFrame;
    return 1;
  }
  if (!source_.GetCurrentIFrameData(copy.frame.data(), kFrameBufferBytes, copy.text.data(),
                                    kTextBufferBytes, &copy.place)) {
    if (copy.kind == kMinuteCopy) Raise(kStatusKeyDataFailed);
    copy.keyMarkers[camera] = key.keyFrame;
    return 1;
  }
  key.keyFrame = 2;
  // Store works on the headers in copy, so the key frame's take their place for one call. The
  // picture's are put back before the result is looked at, because the caller goes on with them.
  const tagSAVEPARAM frame = copy.header;
  const tagTEXT_HEADER frameText = copy.textHeader;
  copy.header = key;
  copy.textHeader = keyText;
  const int stored = Store(copy);
  copy.header = frame;
  copy.textHeader = frameText;
  if (stored != 1) return stored;
  copy.keyMarkers[camera] = 2;
  return 1;
}

// One selected frame, its key frame first when the camera has none yet;
// 1 to go on, else the copy's result.
int CBackupEngine::SaveFrame(Copy& copy) {
  const int camera = copy.header.camera;
  // Sound needs no key frame.
  if (copy.header.audio == 0 && copy.keyMarkers[camera] == 0 && copy.header.keyFrame == 0) {
    const int keyed = SaveKeyFrame(copy);
    if (keyed != 1) return keyed;
  }
  if (!source_.GetCurrentHeader(&copy.header, &copy.textHeader)) return 1;
  if (!FitsBuffers(copy.header, copy.textHeader)) {
    Raise(kStatusFrameTooLarge);
    return 1;
  }
  // Loaded after the key frame, which used the same buffers. A failed read skips this frame and
  // the copy goes on.
  if (!source_.GetCurrentData(copy.frame.data(), kFrameBufferBytes, copy.text.data(),
                              kTextBufferBytes, &copy.place)) {
    if (copy.kind == kMinuteCopy) Raise(kStatusDataFailed);
    return 1;
  }
  const int stored = Store(copy);
  if (stored != 1) return stored;
  {
    std::lock_guard guard(timesMutex_);
    lastSaved_ = copy.header.time;
  }
  if (notices_.progress) notices_.progress(camera, copy.kind);
  return 1;
}

bool CBackupEngine::AfterFrame(Copy& copy, int* result) {
  win::Sleep(0);
  if (stop_ == 1) {
    Raise(kStatusStopped);
    // A stopped minute copy returns 0, while a stopped range copy keeps the kCopyDone its caller
    // set.
    if (copy.kind == kMinuteCopy) *result = 0;
    return true;
  }
  const int moved = source_.MoveNextPosition(&copy.header, &copy.textHeader);
  if (moved == recstore::kMoved) return false;
  // A range copy takes a failed move as the end of the data.
  if (moved == recstore::kMoveFailed && copy.kind == kMinuteCopy) {
    Raise(kStatusMoveFailed);
    *result = 0;
  } else {
    *result = kCopyDone;
  }
  return true;
}

int CBackupEngine::CopyMinute(const char* folder, int year, int month, int day, int hour,
                              int minute, const int cameras[kBackupCameras]) {
  Copy copy;
  copy.kind = kMinuteCopy;
  copy.folder = win::ToNativePath(folder ? folder : "");
  const SYSTEMTIME start = win::MakeSystemTime(year, month, day, hour, minute, 0);
  const uint64_t end = Seconds(win::MakeSystemTime(year, month, day, hour, minute, 59));
  uint8_t dayMap[768] = {};
  if (!source_.GetDateInformation(year, month, day, dayMap, 0, 0)) return kCopyNothing;
  if (!source_.MoveFirstPosition(recstore::kWithSound, recstore::kAllCameras,
                                 recstore::kFirstOfMinute, &start, &copy.header, &copy.textHeader))
    return kCopyNothing;
  int result = kCopyDone;
  for (;;) {
    // Frames come in time order, so the first one after second 59 ends the minute, even if no
    // chosen camera had a frame.
    if (Seconds(copy.header.time) > end) return kCopyDone;
    if (copy.header.camera < kBackupCameras && cameras[copy.header.camera]) {
      const int saved = SaveFrame(copy);
      if (saved != 1) return saved;
    }
    if (AfterFrame(copy, &result)) return result;
  }
}

int CBackupEngine::CopyRange(const tagBACKUP_SCHEDULE& entry, SYSTEMTIME start) {
  Copy copy;
  copy.kind = kRangeCopy;
  SYSTEMTIME first{};
  // A start taken from the first recorded day is that day's 00:00, where
  // nothing need be recorded: the copy then begins with the day's first frame.
  bool fromFirstDay = false;
  // A year outside 2001 to 2999 counts as no resume position, and the first recorded day is used.
  if (start.wYear == 0 || start.wYear <= 2000 || start.wYear >= 3000) {
    start = SYSTEMTIME{};
    fromFirstDay = source_.GetFirstDayOfSearchDB(&first, -1) != 0;
    if (fromFirstDay) start = first;
  } else if (source_.GetFirstDayOfSearchDB(&first, -1) &&
             recstore::DayKey(first) > recstore::DayKey(start)) {
    // The recordings before the resume position are gone: start again from
    // what the database holds now.
    source_.CloseSearchDataBase();
    open_ = source_.OpenSearchDataBase();
    fromFirstDay = source_.GetFirstDayOfSearchDB(&first, -1) != 0;
    if (fromFirstDay) start = first;
  }
  // Set before the search, so rangeEnd() holds the start even when no day is found.
  SetRangeEnd(start);
  if (start.wYear == 0) {
    Raise(kStatusNoRecordedDay);
    return kCopyNoDay;
  }

  const SYSTEMTIME now = win::GetLocalTime();
  const uint32_t today = DayOf(now.wYear, now.wMonth, now.wDay);
  int year = start.wYear, month = start.wMonth, day = start.wDay;
  bool skipped = false;
  uint8_t dayMap[768] = {};
  // Steps over days without recordings. With a start on the 24th and the next recordings on the
  // 26th it moves twice; going past today ends the search.
  while (!source_.GetDateInformation(year, month, day, dayMap, 0, 0)) {
    NextDay(year, month, day, &year, &month, &day);
    skipped = true;
    if (DayOf(year, month, day) > today) {
      Raise(kStatusNoRecordedDay);
      return kCopyNoDay;
    }
    win::Sleep(1);
  }
  const SYSTEMTIME position =
      skipped ? win::MakeSystemTime(year, month, day, start.wHour, start.wMinute, start.wSecond) : start;
  // After a skipped day, or with a start at 00:00 of the first day, the start's minute may hold
  // nothing, so the day's first frame is asked for.
  if (!source_.MoveFirstPosition(recstore::kWithSound, recstore::kAllCameras,
                                 skipped || fromFirstDay ? recstore::kFirstOfDay
                                                         : recstore::kFirstOfMinute,
                                 &position, &copy.header, &copy.textHeader)) {
    Raise(kStatusNoPosition);
    return kCopyNoDay;
  }
  int result = kCopyDone;
  for (;;) {
    const FrameCheck check = CheckFrame(entry, copy.header);
    if (check == kFramePastEnd) break;
    if (check == kFrameSave) {
      const int saved = SaveFrame(copy);
      if (saved != 1) {
        result = saved;
        break;
      }
    }
    if (AfterFrame(copy, &result)) break;
  }
  // The last header read, which may be the frame past the end that was not saved.
  SetRangeEnd(copy.header.time);
  return result;
}

}  // namespace archiver
