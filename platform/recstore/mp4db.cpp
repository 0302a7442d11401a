/*
 * Forwards the database calls to two independent halves: writer_, which stays only after a
 * successful OpenSaveDataBase and goes with CloseSaveDataBase, and reader_, which holds the search
 * position. Options and the drive notifier are handed over when a writer is created, so they have
 * to be set before. Store events come back through OnStoreEvent and leave as window messages. A
 * search opens the reader, positions it, then steps and reads around its current frame, with
 * FillCurrent copying the headers after a successful move.
 */
#include "platform/recstore/mp4db.h"

#include <cstring>

#include "platform/recstore/store_writer.h"

namespace recstore {

CMP4DB::CMP4DB() = default;

CMP4DB::~CMP4DB() {
  CloseSaveDataBase();
  CloseSearchDataBase();
}

void CMP4DB::SetStoreOptions(const StoreOptions& options) { options_ = options; }

void CMP4DB::SetNotifier(DbNotifier notifier) { notifier_ = std::move(notifier); }

void CMP4DB::SetDriveNotifier(std::function<void(const std::string&)> notifier) {
  driveNotifier_ = std::move(notifier);
}

int CMP4DB::CheckDataBase() {
  // While this object records, the answer is 0 without a second StoreWriter being built beside the
  // open one.
  if (writer_ && writer_->IsOpen()) return 0;
  StoreWriter check(options_);
  if (driveNotifier_) check.SetNoticeListener(driveNotifier_);
  return check.Check();
}

int CMP4DB::OpenSaveDataBase() {
  if (writer_ && writer_->IsOpen()) return 1;
  writer_ = std::make_unique<StoreWriter>(options_);
  // The listener holds this object's address, which stays good because the class cannot be copied
  // and the destructor closes the writer. It is set before Open, with writer_ already assigned, so
  // an event raised during opening is delivered too.
  writer_->SetListener([this](StoreEvent e) { OnStoreEvent(int(e)); });
  if (driveNotifier_) writer_->SetNoticeListener(driveNotifier_);
  if (!writer_->Open()) {
    // A writer that did not open is dropped, so the save and query calls find null and answer 0.
    writer_.reset();
    return 0;
  }
  return 1;
}

void CMP4DB::SetParentHwnd(void* window, uint32_t message) {
  volumeWindow_ = window;
  volumeMessage_ = message;
}

void CMP4DB::SetMessageDayCount(void* window, uint32_t message) {
  dayWindow_ = window;
  dayMessage_ = message;
}

void CMP4DB::OnStoreEvent(int event) {
  // A message number of 0 means no window asked for that event. For volumes, wParam carries the
  // count and lParam the 0-based current one: the third of four usable volumes is sent as 4 and 2.
  if (!notifier_ || !writer_) return;
  if (StoreEvent(event) == StoreEvent::Volume && volumeMessage_ != 0) {
    int count = 0, current = 0;
    if (writer_->VolumeNumbers(&count, &current))
      notifier_(volumeWindow_, volumeMessage_, uintptr_t(count), intptr_t(current));
  } else if (StoreEvent(event) == StoreEvent::DayCount && dayMessage_ != 0) {
    notifier_(dayWindow_, dayMessage_, uintptr_t(writer_->DayCount()), 0);
  }
}

// The && turns the writer's answer into 1 or 0; without a writer the caller's time is left
// untouched.
int CMP4DB::GetLastTimeOfDB(SYSTEMTIME* time) { return writer_ && writer_->LastTime(time); }

int CMP4DB::GetFirstTimeOfDB(SYSTEMTIME* time) { return writer_ && writer_->FirstTime(time); }

int CMP4DB::GetCurrVolumeDrive(char* drive, int* volume, int* count) {
  return writer_ && writer_->CurrentVolumeDrive(drive, volume, count);
}

int CMP4DB::GetCurrVolumeNo(int* count, int* current) {
  return writer_ && writer_->VolumeNumbers(count, current);
}

int CMP4DB::GetDayCountOfSavedData() { return writer_ ? writer_->DayCount() : 0; }

int CMP4DB::SaveImageToDB(const tagSAVEPARAM* header, const void* data,
                          const tagTEXT_HEADER* textHeader, const char* text) {
  return SaveImageToDB_POS(header, data, nullptr, nullptr, textHeader, text);
}

int CMP4DB::SaveImageToDB_POS(const tagSAVEPARAM* header, const void* data, char* path,
                              uint32_t* position, const tagTEXT_HEADER* textHeader,
                              const char* text) {
  if (!writer_ || !header) return 0;
  // A text header without the 0x0202 marker counts as no text header and goes on as null.
  if (textHeader && textHeader->marker != kRecordMarker) textHeader = nullptr;
  std::string stored;
  uint32_t offset = 0;
  // The path is asked for only when the caller wants it. The outputs are filled only after a
  // successful save, so a refused frame leaves them as they were.
  int result = writer_->Save(*header, data, textHeader, text, path ? &stored : nullptr, &offset);
  if (result && path) {
    // The caller's buffer must hold 260 bytes: at most 259 bytes of the path are copied and the
    // terminator follows.
    size_t n = std::min(stored.size(), kMaxPath - 1);
    std::memcpy(path, stored.data(), n);
    path[n] = '\0';
  }
  if (result && position) *position = offset;
  return result;
}

void CMP4DB::CloseSaveDataBase() {
  if (writer_) writer_->Close();
  writer_.reset();
}

int CMP4DB::OpenSearchDataBase(const char* path) { return reader_.Open(path) ? 1 : 0; }

void CMP4DB::CloseSearchDataBase() { reader_.Close(); }

int CMP4DB::GetMonthInfomation(int year, int month, uint8_t* days, int) {
  return reader_.MonthInfo(year, month, days);
}

int CMP4DB::GetDateInformation(int year, int month, int day, uint8_t* map, int layout, int) {
  return reader_.DateInfo(year, month, day, map, layout);
}

int CMP4DB::GetMinuteInfomation(int hour, int camera, uint8_t* minutes, int) {
  return reader_.MinuteInfo(hour, camera, minutes);
}

int CMP4DB::LoadMinuteInfomation(int selector, int camera, const SYSTEMTIME* time,
                                 uint8_t* minutes) {
  // One camera is needed here, so kAllCameras (32) is refused before the reader's day or position
  // changes.
  if (!time || camera < 0 || camera >= kCameraCount) return 0;
  // One byte for each hour of each camera, 32 * 24. The map is only a place for DateInfo to write
  // and is dropped on return.
  uint8_t map[768];
  std::memset(map, 0xFF, sizeof map);
  // Loads the day that MinuteInfo then works on, so it has to come first. The result returned is
  // that of the final positioning alone.
  reader_.DateInfo(time->wYear, time->wMonth, time->wDay, map, kDayMapCameraMajor);
  if (minutes) reader_.MinuteInfo(time->wHour, camera, minutes);
  return reader_.MoveFirst(selector, camera, kFirstOfMinute, *time);
}

int CMP4DB::FillCurrent(int result, tagSAVEPARAM* header, tagTEXT_HEADER* text) {
  // The move's own result is passed through, whatever CurrentHeader answers.
  reader_.CurrentHeader(header, text);
  return result;
}

int CMP4DB::MoveFirstPosition(int selector, int camera, int kind, const SYSTEMTIME* time,
                              tagSAVEPARAM* header, tagTEXT_HEADER* text) {
  if (!time || !reader_.MoveFirst(selector, camera, kind, *time)) return 0;
  return FillCurrent(1, header, text);
}

int CMP4DB::ChangeMoveFirstPosition(int selector, int camera, tagSAVEPARAM* header,
                                    tagTEXT_HEADER* text) {
  if (!reader_.ChangeMoveFirst(selector, camera)) return 0;
  return FillCurrent(1, header, text);
}

int CMP4DB::MoveNextPosition(tagSAVEPARAM* header, tagTEXT_HEADER* text) {
  int moved = reader_.MoveNext();
  // Success is kMoved here, unlike the first-position calls, which answer non-zero. On any other
  // result the caller's headers are not filled.
  return moved == kMoved ? FillCurrent(kMoved, header, text) : moved;
}

int CMP4DB::MovePreviousPosition(tagSAVEPARAM* header, tagTEXT_HEADER* text) {
  int moved = reader_.MovePrevious();
  return moved == kMoved ? FillCurrent(kMoved, header, text) : moved;
}

int CMP4DB::GetCurrentHeader(tagSAVEPARAM* header, tagTEXT_HEADER* text) {
  return reader_.CurrentHeader(header, text);
}

int CMP4DB::GetCurrentIFrameHeader(tagSAVEPARAM* header, tagTEXT_HEADER* text) {
  return reader_.KeyHeader(header, text);
}

int CMP4DB::GetCurrentData(void* buffer, uint32_t capacity, char* text, uint32_t textCapacity,
                           tagDB_DATA_POS* place) {
  return reader_.CurrentData(buffer, capacity, text, textCapacity, place);
}

int CMP4DB::GetCurrentIFrameData(void* buffer, uint32_t capacity, char* text,
                                 uint32_t textCapacity, tagDB_DATA_POS* place) {
  return reader_.KeyData(buffer, capacity, text, textCapacity, place);
}

int CMP4DB::GetImageInfoFromDB_POS(tagPOS_ACCESS_INFO* info) { return reader_.LookUpImage(info); }

int CMP4DB::MovePositionDirect(const char* path, uint32_t volume, uint32_t position,
                               tagSAVEPARAM* header, tagTEXT_HEADER* text) {
  if (!reader_.MoveDirect(path, volume, position)) return 0;
  return FillCurrent(1, header, text);
}

int CMP4DB::GetDirectory(int disk, char* folder) {
  std::string path;
  if (!folder || !reader_.Directory(disk, &path)) return 0;
  // Cut to 259 bytes plus the terminator, as in SaveImageToDB_POS.
  size_t n = std::min(path.size(), kMaxPath - 1);
  std::memcpy(folder, path.data(), n);
  folder[n] = '\0';
  return 1;
}

int CMP4DB::GetFirstDayOfSearchDB(SYSTEMTIME* day, int disk) { return reader_.FirstDay(day, disk); }

int CMP4DB::GetSearchDiskCount() { return reader_.DiskCount(); }

}  // namespace recstore
