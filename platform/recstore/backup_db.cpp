/*
 * Takes frames one at a time into a single volume and puts off the day indexes until the end. A
 * saved frame goes through the volume appender, which adds slot updates to a list in memory;
 * closing writes the volume out first and then turns that list into index files. The set of day
 * keys lets the size check count index files that are not written yet. A failed start or flush is
 * remembered, refuses further frames and makes the close return 0.
 */
#include "platform/recstore/backup_db.h"

#include <system_error>

#include "platform/recstore/backup_folder.h"
#include "platform/recstore/disk_files.h"
#include "platform/recstore/time_util.h"
#include "platform/recstore/volume_format.h"
#include "platform/win/paths.h"
#include "platform/win/systime.h"

namespace recstore {
namespace {

// A backup folder holds one volume (record offsets are 32-bit); a folder
// without a limit is full there.
constexpr uint32_t kBackupVolumeNumber = 1;
constexpr uint64_t kMostVolumeBytes = 0xF000'0000;
constexpr size_t kFlushBytes = 1u << 20;

}  // namespace

CBackupDB::~CBackupDB() { CloseDatabase(); }

int CBackupDB::OpenDatabase(const char* path) {
  CloseDatabase();
  folder_.clear();
  if (!path || !*path) return 0;
  folder_ = win::ToNativePath(path);
  return 1;
}

void CBackupDB::SetBackupFolderSize(int enable, uint32_t sizeKB, int, const char*, int) {
  // A unit is 1000 bytes, not 1024: 5000 gives 5,000,000. Zero means no limit, so an enabled size
  // of 0 sets none either.
  limitBytes_ = enable ? uint64_t(sizeKB) * 1000 : 0;
}

uint64_t CBackupDB::Bytes() const {
  const uint64_t volume = volume_.IsOpen() ? volume_.End() : 0;
  return volume + dayKeys_.size() * kDayIndexFileBytes;
}

bool CBackupDB::Start() {
  std::error_code ec;
  fs::create_directories(folder_, ec);
  if (!fs::is_directory(folder_, ec)) return false;
  const std::string name = VolumeFileName(kBackupVolumeNumber);
  if (!volume_.Create(folder_ / name, BackupDriveLetter(folder_), kBackupVolumeNumber, 1, {}))
    return false;
  return WriteBackupFolderInfo(folder_, BackupDriveLetter(folder_), 1, 0, 0, {name});
}

int CBackupDB::SaveImage(const tagSAVEPARAM* header, const void* data,
                         const tagTEXT_HEADER* textHeader, const char* text) {
  if (folder_.empty() || failed_ || !header || header->camera >= kCameraCount ||
      !win::IsValidSystemTime(header->time) || header->dataLength > kMaxFrameData ||
      (header->dataLength && !data))
    return 0;
  if (textHeader && textHeader->marker != kRecordMarker) textHeader = nullptr;
  if (textHeader && (textHeader->textLength > kMaxTextLength || (textHeader->textLength && !text)))
    return 0;

  const bool carried = header->audio == 0 && header->keyFrame == 2;
  const uint64_t need = VolumeAppender::FrameBytes(*header, textHeader) + 2 * sizeof(MinuteTable);
  const bool newDay = !carried && !dayKeys_.count(DayKey(header->time));
  const uint64_t after = Bytes() + (volume_.IsOpen() ? 0 : kFirstRecordOffset) + need +
                         (newDay ? kDayIndexFileBytes : 0);
  const bool holdsFrames = volume_.IsOpen() && volume_.Frames() > 0;
  // A frame that ends exactly on the limit still fits. Without a frame in the volume the answer is
  // 0, since moving on to another empty folder would not make this one fit.
  if ((limitBytes_ && after > limitBytes_) ||
      (volume_.IsOpen() ? volume_.End() : kFirstRecordOffset) + need > kMostVolumeBytes)
    return holdsFrames ? kFolderFull : 0;

  if (!volume_.IsOpen() && !Start()) {
    failed_ = true;
    return 0;
  }
  const size_t before = updates_.size();
  if (volume_.Append(*header, data, textHeader, text, updates_, carried) == 0) return 0;
  for (size_t i = before; i < updates_.size(); ++i) dayKeys_.insert(updates_[i].dayKey);
  if (volume_.Buffered() >= kFlushBytes && !volume_.Flush()) {
    failed_ = true;
    return 0;
  }
  return 1;
}

bool CBackupDB::FlushDays() {
  std::vector<uint32_t> newDays;
  const bool ok = days_.Apply(folder_, updates_, newDays) && days_.Sync();
  updates_.clear();
  days_.CloseAll();
  return ok;
}

int CBackupDB::CloseDatabase() {
  if (!volume_.IsOpen()) {
    // Reached when no volume was started; a remembered failure returns 0 once and is then cleared.
    const bool ok = !failed_;
    failed_ = false;
    return ok ? 1 : 0;
  }
  bool ok = !failed_ && volume_.Flush() && volume_.Publish();
  // FlushDays stands left of the && so that it runs after a volume failure too: it empties
  // updates_, which would otherwise carry over into the next folder's indexes.
  ok = FlushDays() && ok;
  ok = SyncFolder(folder_) && ok;
  volume_.Close();
  dayKeys_.clear();
  failed_ = false;
  return ok ? 1 : 0;
}

}  // namespace recstore
