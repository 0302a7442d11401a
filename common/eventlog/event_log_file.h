#pragma once
// CEventLogFile: a log file of 404-byte records.
//
// Write mode (the recorder, the network server): records are appended under
// a lock, so they stay whole and in order from any thread; a file that grows
// past its limit is renamed to its backup name (only the newest backup is
// kept) and started again. A new file begins with the header block.
// Read mode (the log viewer): the plausible records behind the header block,
// sorted into one group per type code asked for.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/eventlog/log_record.h"
#include "platform/win/systime.h"

namespace dvr::eventlog {

struct tagLOGGROUP {
  int32_t typeCode = 0;
  std::vector<tagLOGRECORD> records;
};

class CEventLogFile {
 public:
  static constexpr int kWriteMode = 1;
  static constexpr int kReadMode = 2;
  // Records are dropped while the log's drive has this much free space or less.
  static constexpr int kMinFreeMB = 100;
  // The longest path the log keeps; a longer one is refused, never cut.
  static constexpr size_t kMaxPath = 254;

  CEventLogFile();
  ~CEventLogFile();
  CEventLogFile(const CEventLogFile&) = delete;
  CEventLogFile& operator=(const CEventLogFile&) = delete;

  // The mode, a header block to keep (or null), and in read mode one empty
  // group per type code, in the given order.
  void SetMode(int mode, const tagLOGRECORD* header = nullptr, const int32_t* codes = nullptr,
               int count = 0);

  // Path Windows-style ("C:\RecorderLog.dat") or native. 1 opened for
  // writing, -1 failure; 2 opened for reading, -2 failure; 0 already open.
  int Open(std::string_view path, int limitMB);
  int OpenInFolder(std::string_view folder, std::string_view fileName, int limitMB);
  // 1 written; -2 dropped for lack of disk space; -1 dropped because the file
  // could not be started again; 0 the file is not open.
  int Write(const tagLOGRECORD& record);
  // 1 done; -2 not renamed (the file goes on, open again); -3 not closed;
  // -1 not opened again (the log is closed).
  int Rotate();
  // 1 write mode closed, 2 read mode closed, 0 nothing was open.
  int Close();
  bool IsOpen() const;
  // Free space of the log's drive in whole MB (rounded), 0 when unknown.
  int GetFreeDiskMB() const;

  // Read mode.
  int ReadAll();
  bool ReadHeader(tagLOGRECORD& header);
  bool ClearGroups();
  const std::vector<tagLOGGROUP>& GetGroups() const { return groups_; }
  int GetTotal() const { return total_; }
  const tagLOGRECORD& GetHeader() const { return header_; }

  const std::filesystem::path& GetPath() const { return path_; }

  // Test seams: the free bytes of a folder's drive, and the clock of the
  // backup names.
  using FreeSpaceFn = std::function<std::optional<uint64_t>(const std::filesystem::path&)>;
  void SetFreeSpaceSource(FreeSpaceFn fn);
  void SetClock(std::function<win::SYSTEMTIME()> clock);

 private:
  int OpenLocked(std::string_view path, int limitMB);
  bool OpenForWriting();
  int RotateLocked();
  void DeleteBackups(const std::string& baseName) const;

  mutable std::mutex lock_;
  std::filesystem::path path_;
  std::filesystem::path folder_;
  std::string fileName_;
  int mode_ = kWriteMode;
  int limitMB_ = 0;
  int fd_ = -1;
  tagLOGRECORD header_;
  std::vector<tagLOGGROUP> groups_;
  int total_ = 0;
  FreeSpaceFn freeSpace_;
  std::function<win::SYSTEMTIME()> clock_;
};

}  // namespace dvr::eventlog
