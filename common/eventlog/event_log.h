#pragma once
// CEventLog: the recorder's event log, either a local log file or the table
// TBLLOG of a database (SQLite or PostgreSQL through the ADO wrappers).
// Writes come from the user-interface thread and the capture threads; file
// writes are serialised by the file, database inserts by this object.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "common/ado/ado_connection.h"
#include "common/eventlog/event_log_file.h"

namespace dvr::eventlog {

class CEventLog {
 public:
  static constexpr int kFileMode = 0;
  static constexpr int kDatabaseMode = 1;
  // Longest texts: the record's field and the table's column.
  static constexpr size_t kMaxFileText = 299;
  static constexpr size_t kMaxTableText = 255;

  CEventLog() = default;
  ~CEventLog();
  CEventLog(const CEventLog&) = delete;
  CEventLog& operator=(const CEventLog&) = delete;

  // The log file with a size limit in bytes (LOGSIZE): whole millions of
  // bytes become megabytes, and a limit below 1,000,000 counts as 1 MB.
  bool OpenFile(std::string_view path, int64_t sizeLimitBytes);
  // The database of LOGSERVER, LOGNAME, LOGUSER and LOGPW. An empty server
  // means the SQLite file of that name in the system folder.
  bool OpenDatabase(std::string_view server, std::string_view database, std::string_view user,
                    std::string_view password);
  bool ConnectDatabase(std::string_view connectionString);
  void Close();
  bool IsOpen() const { return open_; }
  int GetMode() const { return mode_; }

  // 1 written, 0 not (log closed, insert failed, file write refused).
  int Write(int32_t typeCode, uint32_t cameraMask, int32_t subKind, std::string_view title,
            std::string_view text);

  // The core's log operation after formatting: 0 when the log is closed or
  // the kind is not 1..8; 1 without writing when the kind's LogOption switch
  // (logOption, in LogKindSlot order) is off; otherwise Write's result.
  int Log(int kind, uint32_t cameraMask, int32_t subKind, const int32_t* logOption,
          std::string_view text);

  CEventLogFile& GetFile() { return file_; }

  // The connection string of OpenDatabase, with every value quoted.
  static std::string BuildConnectionString(std::string_view server, std::string_view database,
                                           std::string_view user, std::string_view password);

 private:
  int InsertRow(std::string_view title, std::string_view text);

  CEventLogFile file_;
  bool open_ = false;
  int mode_ = kFileMode;
  std::mutex dbLock_;
  std::unique_ptr<dvr::ado::CAdoConnection> connection_;
};

}  // namespace dvr::eventlog
