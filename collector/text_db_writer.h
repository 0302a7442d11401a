#pragma once
// CTextDbWriter: the texts the recorder stored with its frames, as rows of
// the text table (recordkit's pos_text): the frame's time, volume file and
// position, the camera and the text unchanged. Every value is bound, so a
// device's text never becomes SQL. Each text goes to the connection of its
// database number (the device type of the device that sent it); a number
// without one is dropped. When the recorder's oldest recording moves on,
// the rows older than it go, and an SQLite file is compacted. A failed
// statement is written to the failed-statement log when one is set; the
// activity handler (when set) hears of each statement run, true when it
// succeeded. After each stored row the notice (when set) gets the row's
// tagPOS_CMS_RECORD.
//
// Start runs the work on a thread of its own, taking the recorder's
// published texts every 10 ms until Stop.

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "collector/failed_statement_log.h"
#include "common/records/pos_record.h"
#include "platform/db/database.h"
#include "platform/sharedfeed/shf_records.h"

namespace collector {

using PosNotice = std::function<void(const dvr::records::tagPOS_CMS_RECORD& record)>;

class CTextDbWriter {
 public:
  // Every database number's texts into `database`.
  explicit CTextDbWriter(db::Database& database);
  // The connections of the database numbers in use (entry t is t for each
  // device type opened, 0 elsewhere), each from the text database's
  // connection text (recordkit, device folder); numbers sharing a text
  // share the connection. Failures are logged and leave the number out.
  CTextDbWriter(const std::vector<int>& databasesInUse, const std::filesystem::path& deviceFolder);
  ~CTextDbWriter();
  CTextDbWriter(const CTextDbWriter&) = delete;
  CTextDbWriter& operator=(const CTextDbWriter&) = delete;

  void SetNotice(PosNotice notice) { notice_ = std::move(notice); }
  void SetFailedStatementLog(std::shared_ptr<CFailedStatementLog> log) { log_ = std::move(log); }
  void SetActivity(std::function<void(bool succeeded)> activity) { activity_ = std::move(activity); }

  // Makes the table where it is missing.
  bool Prepare(db::Error& error);
  // One text item as a row. False (nothing written) for an item of no
  // connection, and when the statement fails.
  bool Write(const tagLIVE_TEXT_INFO& info, std::string_view text, db::Error& error);
  // Deletes the rows older than the time in every connection; false when
  // one fails.
  bool DeleteBefore(const win::SYSTEMTIME& oldest, db::Error& error);
  // Takes what the recorder published since the last call: a new oldest
  // recording time deletes the older rows, each text item becomes a row.
  // Gives the rows written; failures are logged.
  int TakeFeed();

  void Start();
  void Stop();

 private:
  db::Database* Connection(uint32_t databaseNo) const;
  bool Run(db::Database& database, const std::string& sql, const db::Params& values,
           db::Error& error);
  std::optional<int64_t> NewestRowId(db::Database& database);

  db::Database* all_ = nullptr;
  std::vector<std::unique_ptr<db::Database>> owned_;
  std::map<int, db::Database*> byNumber_;
  PosNotice notice_;
  std::shared_ptr<CFailedStatementLog> log_;
  std::function<void(bool)> activity_;
  std::optional<std::string> oldest_;
  std::thread worker_;
  std::atomic<bool> stop_{false};
};

}  // namespace collector
