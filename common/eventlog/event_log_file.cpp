/*
 * Keeps a log of fixed-size records behind a header block, and reads such a file back into groups
 * by type code. SetMode has to come before Open, which picks read-only or append access from the
 * mode. Write checks free space and file size, and lets RotateLocked turn a file past its limit
 * into a stamped backup and start a new one. ReadAll fills the groups that SetMode made.
 * OpenLocked, RotateLocked and OpenForWriting expect the caller to hold lock_.
 */
#include "common/eventlog/event_log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "common/eventlog/backup_names.h"
#include "platform/win/paths.h"

namespace dvr::eventlog {

namespace fs = std::filesystem;

namespace {

// f_bavail leaves out the blocks reserved for root and is counted in units of f_frsize; the cast
// makes the product 64 bits wide.
std::optional<uint64_t> StatvfsFree(const fs::path& folder) {
  struct statvfs info;
  if (statvfs(folder.c_str(), &info) != 0) return std::nullopt;
  return static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
}

bool WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

CEventLogFile::CEventLogFile() : freeSpace_(StatvfsFree), clock_(win::GetLocalTime) {
  std::memset(&header_, 0, sizeof header_);
}

CEventLogFile::~CEventLogFile() { Close(); }

void CEventLogFile::SetFreeSpaceSource(FreeSpaceFn fn) {
  std::lock_guard guard(lock_);
  freeSpace_ = std::move(fn);
}

void CEventLogFile::SetClock(std::function<win::SYSTEMTIME()> clock) {
  std::lock_guard guard(lock_);
  clock_ = std::move(clock);
}

// In read mode this drops the old groups and makes an empty one per code; null codes give none. A
// null header keeps the present one.
void CEventLogFile::SetMode(int mode, const tagLOGRECORD* header, const int32_t* codes,
                            int count) {
  std::lock_guard guard(lock_);
  mode_ = mode;
  if (header) header_ = *header;
  if (mode == kReadMode) {
    groups_.clear();
    total_ = 0;
    for (int i = 0; codes && i < count; ++i) groups_.push_back({codes[i], {}});
  }
}

int CEventLogFile::Open(std::string_view path, int limitMB) {
  std::lock_guard guard(lock_);
  return OpenLocked(path, limitMB);
}

int CEventLogFile::OpenInFolder(std::string_view folder, std::string_view fileName,
                                int limitMB) {
  std::string full(folder);
  if (!full.empty() && full.back() != '\\' && full.back() != '/') full += '\\';
  full += fileName;
  return Open(full, limitMB);
}

// Returns 0 when a file is already open, 2 when opened for reading and 1 for writing; failure is
// -2 in read mode and -1 otherwise.
int CEventLogFile::OpenLocked(std::string_view path, int limitMB) {
  if (fd_ >= 0) return 0;
  int failure = mode_ == kReadMode ? -2 : -1;
  if (path.empty() || path.size() > kMaxPath) return failure;
  // A drive letter's folder is the disk itself: it exists for the log as
  // C:\ always does.
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
    std::error_code ec;
    fs::create_directories(win::DriveRoot(path[0]), ec);
  }
  path_ = win::ToNativePath(path);
  limitMB_ = limitMB;
  fileName_ = path_.filename().string();
  if (mode_ == kReadMode) {
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    return fd_ >= 0 ? 2 : -2;
  }
  if (!OpenForWriting()) return -1;
  folder_ = path_.parent_path();
  return 1;
}

// Opens the log path for appending; a new (empty) file gets the header block.
bool CEventLogFile::OpenForWriting() {
  // O_APPEND puts each write at the current end of the file, so Write needs no seek after it cuts
  // off a partial record.
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd_ < 0) return false;
  struct stat st;
  if (fstat(fd_, &st) == 0 && st.st_size == 0) {
    tagLOGRECORD header = MakeLogHeader();
    WriteAll(fd_, &header, sizeof header);
  }
  return true;
}

bool CEventLogFile::IsOpen() const {
  std::lock_guard guard(lock_);
  return fd_ >= 0;
}

int CEventLogFile::Close() {
  std::lock_guard guard(lock_);
  if (fd_ < 0) return 0;
  ::close(fd_);
  fd_ = -1;
  return mode_ == kReadMode ? 2 : 1;
}

// Unknown free space counts as 0, which Write treats as a full disk. The value is rounded to the
// nearest megabyte, so 1572864 bytes (1.5 MB) give 2, and capped so that it fits an int.
int CEventLogFile::GetFreeDiskMB() const {
  fs::path folder = path_.has_parent_path() ? path_.parent_path() : fs::path(".");
  auto bytes = freeSpace_ ? freeSpace_(folder) : std::nullopt;
  if (!bytes) return 0;
  double mb = std::round(static_cast<double>(*bytes) / 1048576.0);
  return mb > 2147483647.0 ? 2147483647 : static_cast<int>(mb);
}

// Returns 1 when written, 0 when the log is closed, -1 on a file error and -2 when space is short.
// Space is tested first, so a closed log on a full disk gives -2.
int CEventLogFile::Write(const tagLOGRECORD& record) {
  std::lock_guard guard(lock_);
  tagLOGRECORD copy = record;
  if (GetFreeDiskMB() <= kMinFreeMB) return -2;
  if (fd_ < 0) return 0;
  struct stat st;
  if (fstat(fd_, &st) != 0) return -1;
  // Only a file already past the limit is rotated: with 1 MB, a file of exactly 1048576 bytes
  // still takes one more record, and the next write rotates it.
  if (static_cast<uint64_t>(st.st_size) > static_cast<uint64_t>(limitMB_) * 1048576u) {
    // A file that could not be renamed goes on growing and is rotated at a
    // later write; only a file that could not be opened again drops records.
    if (RotateLocked() < 1 && fd_ < 0) return -1;
    // The size is read again because a rotation may have started a new file, and the ftruncate
    // below must cut back to the length of the file now open.
    if (fstat(fd_, &st) != 0) return -1;
  }
  if (WriteAll(fd_, &copy, sizeof copy)) return 1;
  // Never leave part of a record behind.
  [[maybe_unused]] int ignored = ftruncate(fd_, st.st_size);
  return -1;
}

int CEventLogFile::Rotate() {
  std::lock_guard guard(lock_);
  return RotateLocked();
}

// Returns 1 when a new file was started, -2 when the rename failed and -1 when the new file could
// not be opened.
int CEventLogFile::RotateLocked() {
  // close() releases the descriptor even when it reports an error, so the
  // "could not be closed" outcome (-3) does not arise here.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  std::string base = LogBaseName(fileName_);
  // Done before the rename, so only earlier backups are deleted and the one made next stays.
  DeleteBackups(base);
  fs::path backup = folder_ / LogBackupName(base, clock_());
  std::error_code ec;
  fs::rename(path_, backup, ec);
  if (ec) {
    // The path still names the old file, so this goes on appending to it.
    OpenForWriting();
    return -2;
  }
  return OpenForWriting() ? 1 : -1;
}

// A folder that cannot be opened gives an empty walk, and a failed removal is passed over, so
// neither stops the rotation.
void CEventLogFile::DeleteBackups(const std::string& baseName) const {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder_, ec)) {
    std::string name = entry.path().filename().string();
    if (IsLogBackupName(name, baseName) && entry.is_regular_file(ec)) {
      fs::remove(entry.path(), ec);
    }
  }
}

// Empties the records but keeps the groups and their codes. Outside read mode it changes nothing
// and still returns true.
bool CEventLogFile::ClearGroups() {
  std::lock_guard guard(lock_);
  if (mode_ != kReadMode) return true;
  for (auto& group : groups_) group.records.clear();
  total_ = 0;
  return true;
}

// Reads at the current position and moves it on by one block, so the header is what comes back
// right after Open or ReadAll, where the position is 0.
bool CEventLogFile::ReadHeader(tagLOGRECORD& header) {
  std::lock_guard guard(lock_);
  if (fd_ < 0) return false;
  return ::read(fd_, &header, sizeof header) == static_cast<ssize_t>(sizeof header);
}

// IsOpen and ClearGroups take lock_ themselves, so both are called before the guard here. The
// result is 0 in every case; the number of records kept is in total_.
int CEventLogFile::ReadAll() {
  if (!IsOpen()) return 0;
  ClearGroups();
  std::lock_guard guard(lock_);
  auto readBlock = [this](tagLOGRECORD& block) {
    size_t got = 0;
    auto* p = reinterpret_cast<char*>(&block);
    while (got < sizeof block) {
      ssize_t n = ::read(fd_, p + got, sizeof block - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    return got;
  };
  if (readBlock(header_) == sizeof header_) {
    tagLOGRECORD record;
    // A short last block ends the loop and is not stored.
    while (readBlock(record) == sizeof record) {
      // A rejected block is skipped whole, so the next read still starts on a record boundary.
      if (!IsPlausibleRecord(record)) continue;
      for (auto& group : groups_) {
        // The first group with the code takes the record; one whose code has no group is dropped
        // and not counted.
        if (group.typeCode == record.typeCode) {
          group.records.push_back(record);
          ++total_;
          break;
        }
      }
    }
  }
  ::lseek(fd_, 0, SEEK_SET);
  return 0;
}

}  // namespace dvr::eventlog
