#pragma once
// CMP4DB: the recorded-video database as the programs call it. The recorder
// is its only writer (CheckDataBase .. CloseSaveDataBase); every other user
// opens it for searching (OpenSearchDataBase .. CloseSearchDataBase), as many
// processes at once as like, while the recorder writes.
//
// Results: non-zero is success unless said. The moves give 0 when they
// moved, 1 when there is no position (or a read failed) and 2 at the end of
// the recordings.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/recstore/records.h"
#include "platform/recstore/store_options.h"
#include "platform/recstore/store_reader.h"

namespace recstore {

class StoreWriter;

// Where the database sends its window messages (WM_DB_VOLUME, WM_DB_DAYCOUNT):
// the window and message set with SetParentHwnd / SetMessageDayCount.
using DbNotifier =
    std::function<void(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam)>;

// Kinds of MoveFirstPosition.
enum MoveKind : int {
  kFirstOfDay = 0,
  kFirstOfHour = 1,
  kFirstOfMinute = 2,
  kAtOrAfterSecond = 3,
};
// Selector bit of MoveFirstPosition and ChangeMoveFirstPosition: include
// sound records in the walk.
inline constexpr int kWithSound = 2;

class CMP4DB {
 public:
  CMP4DB();
  ~CMP4DB();
  CMP4DB(const CMP4DB&) = delete;
  CMP4DB& operator=(const CMP4DB&) = delete;

  // Before CheckDataBase / OpenSaveDataBase.
  void SetStoreOptions(const StoreOptions& options);
  void SetNotifier(DbNotifier notifier);
  // One line for each thing that happens to a recording drive (refused,
  // failing, taken up again); called on the database's threads.
  void SetDriveNotifier(std::function<void(const std::string&)> notifier);

  // --- writer ---
  // 0 when the database is ready (made or repaired when no recorder runs),
  // 2 without a usable recording drive, 3 when the disk list cannot be written.
  int CheckDataBase();
  // 1 when recording can start, 0 when not (another writer runs, no disk).
  int OpenSaveDataBase();
  void SetParentHwnd(void* window, uint32_t message);
  void SetMessageDayCount(void* window, uint32_t message);
  int GetLastTimeOfDB(SYSTEMTIME* time);
  int GetFirstTimeOfDB(SYSTEMTIME* time);
  // Drive letter, current volume (0-based, shown + 1) and usable volumes of
  // the current drive.
  int GetCurrVolumeDrive(char* drive, int* volume, int* count);
  // Usable volumes of all drives and the 0-based place of the current one.
  int GetCurrVolumeNo(int* count, int* current);
  int GetDayCountOfSavedData();
  // 1 stored, 0 refused. Text header and text may be null.
  int SaveImageToDB(const tagSAVEPARAM* header, const void* data, const tagTEXT_HEADER* textHeader,
                    const char* text);
  // Also gives the volume file's path ("...\M4DATA#####.DAT", 260 bytes) and
  // the frame's position in it.
  int SaveImageToDB_POS(const tagSAVEPARAM* header, const void* data, char* path,
                        uint32_t* position, const tagTEXT_HEADER* textHeader, const char* text);
  void CloseSaveDataBase();

  // --- reader ---
  int OpenSearchDataBase(const char* path = nullptr);
  void CloseSearchDataBase();
  // 31 bytes, byte d-1 = 1 when day d holds recordings; 1 when one does.
  int GetMonthInfomation(int year, int month, uint8_t* days, int flag);
  // 768 bytes in the layout of the first selector (kDayMapCameraMajor, or
  // kDayMapHourMajor for the network server's map); each byte the highest
  // recording cause of the hour. 1 when the day holds recordings, else 0.
  int GetDateInformation(int year, int month, int day, uint8_t* map, int layout, int flag);
  // 60 bytes for the day of the last GetDateInformation; 1 when a minute is marked.
  int GetMinuteInfomation(int hour, int camera, uint8_t* minutes, int flag);
  // Loads the day, fills the minute map of the time's hour and positions at
  // the camera's first frame of the time's minute; 1 when positioned.
  int LoadMinuteInfomation(int selector, int camera, const SYSTEMTIME* time, uint8_t* minutes);
  // Non-zero when positioned. Camera 0..31, or 32 for all cameras.
  int MoveFirstPosition(int selector, int camera, int kind, const SYSTEMTIME* time,
                        tagSAVEPARAM* header, tagTEXT_HEADER* text);
  int ChangeMoveFirstPosition(int selector, int camera, tagSAVEPARAM* header, tagTEXT_HEADER* text);
  int MoveNextPosition(tagSAVEPARAM* header, tagTEXT_HEADER* text);
  int MovePreviousPosition(tagSAVEPARAM* header, tagTEXT_HEADER* text);
  int GetCurrentHeader(tagSAVEPARAM* header, tagTEXT_HEADER* text);
  int GetCurrentIFrameHeader(tagSAVEPARAM* header, tagTEXT_HEADER* text);
  // Copies the frame data when it fits the capacity (else 0, nothing copied)
  // and up to textCapacity - 1 bytes of text, terminated.
  int GetCurrentData(void* buffer, uint32_t capacity, char* text, uint32_t textCapacity,
                     tagDB_DATA_POS* place);
  int GetCurrentIFrameData(void* buffer, uint32_t capacity, char* text, uint32_t textCapacity,
                           tagDB_DATA_POS* place);
  int GetImageInfoFromDB_POS(tagPOS_ACCESS_INFO* info);
  // Folder (or volume file path), volume number and position, as in tagDB_DATA_POS.
  int MovePositionDirect(const char* path, uint32_t volume, uint32_t position,
                         tagSAVEPARAM* header, tagTEXT_HEADER* text);
  // Folder of a disk, Windows-style, at most 260 bytes with the terminator.
  int GetDirectory(int disk, char* folder);
  // First recorded day of a disk, or of the whole database with disk -1.
  int GetFirstDayOfSearchDB(SYSTEMTIME* day, int disk);
  int GetSearchDiskCount();
  // The letters of the listed drives the search left out (their disk header
  // does not load); the disk indexes of the drives after them are shifted.
  std::vector<char> GetMissingDrives() const { return reader_.MissingDrives(); }

 private:
  void OnStoreEvent(int event);
  int FillCurrent(int moved, tagSAVEPARAM* header, tagTEXT_HEADER* text);

  StoreOptions options_;
  DbNotifier notifier_;
  std::function<void(const std::string&)> driveNotifier_;
  void* volumeWindow_ = nullptr;
  uint32_t volumeMessage_ = 0;
  void* dayWindow_ = nullptr;
  uint32_t dayMessage_ = 0;
  std::unique_ptr<StoreWriter> writer_;
  StoreReader reader_;
};

}  // namespace recstore
