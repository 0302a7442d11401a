/*
 * Moves the recorder's text items from the shared feed into the text table of the database that
 * belongs to each item's device type. A worker thread calls TakeFeed over and over: it first
 * deletes the rows older than the oldest recording, then writes the waiting items one by one.
 * Inserts and deletions pass through Run, which logs a failed statement and reports the outcome,
 * and a stored row can be announced to a listener. The logging and listener callbacks therefore
 * run on the worker once Start has been called.
 */
#include "collector/text_db_writer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/config/device_type_files.h"
#include "platform/recordkit/record_kit.h"
#include "platform/recordkit/text_table.h"
#include "platform/sharedfeed/sharedfeed.h"

namespace collector {
namespace {

// Large enough for a recorder text item and its data block.
constexpr uint32_t kItemBytes = 64 * 1024;
constexpr auto kFeedPause = std::chrono::milliseconds(10);

// Gives 14 digits padded with zeros, so that comparing the texts compares the times: 2004-01-15
// 10:20:30 becomes 20040115102030. The day of the week and the milliseconds are dropped. Six
// 16-bit fields need at most 30 digits, which fits the buffer.
std::string Time14(const win::SYSTEMTIME& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04u%02u%02u%02u%02u%02u", t.wYear, t.wMonth, t.wDay, t.wHour,
                t.wMinute, t.wSecond);
  return text;
}

void Log(const char* what, const db::Error& error) {
  std::fprintf(stderr, "Collector: text database: %s: %s\n", what, error.description.c_str());
}

// Cuts the text to leave room for the terminator. The capacity must be at least 1, because
// capacity - 1 would wrap around at 0.
void CopyBounded(char* to, size_t capacity, std::string_view from) {
  const size_t n = std::min(from.size(), capacity - 1);
  std::memcpy(to, from.data(), n);
  to[n] = '\0';
}

}  // namespace

// The database is borrowed for all device types and must outlive the writer.
CTextDbWriter::CTextDbWriter(db::Database& database) : all_(&database) {}

CTextDbWriter::CTextDbWriter(const std::vector<int>& databasesInUse,
                             const std::filesystem::path& deviceFolder) {
  recordkit::CRecordKitExt kit(deviceFolder);
  std::map<std::string, db::Database*> byText;
  for (const int number : databasesInUse) {
    // Also passes over the zeros in a list that is indexed by type number.
    if (number < 1 || number > dvr::config::kMaxDeviceTypes) continue;
    kit.LoadData(number);
    char text[1024];
    if (!kit.GetConnectionString(text, sizeof text)) {
      std::fprintf(stderr, "Collector: text database %d: no connection text\n", number);
      continue;
    }
    // Types with the same connection text share one open database, so a deletion runs there once
    // and not once per type.
    if (const auto shared = byText.find(text); shared != byText.end()) {
      byNumber_[number] = shared->second;
      continue;
    }
    db::Error error;
    std::unique_ptr<db::Database> database = db::OpenDatabase(text, error);
    if (!database) {
      // The type is left without a connection, and Write later refuses its items; the other types
      // go on.
      std::fprintf(stderr, "Collector: text database %d: %s\n", number, error.description.c_str());
      continue;
    }
    // The maps hold plain pointers. They stay valid when the owner moves into owned_, since that
    // does not move the database itself.
    byText[text] = byNumber_[number] = database.get();
    owned_.push_back(std::move(database));
  }
}

CTextDbWriter::~CTextDbWriter() { Stop(); }

db::Database* CTextDbWriter::Connection(uint32_t databaseNo) const {
  if (databaseNo < 1 || databaseNo > uint32_t(dvr::config::kMaxDeviceTypes)) return nullptr;
  // Comes after the range check, so a single shared database refuses invalid types too.
  if (all_ != nullptr) return all_;
  const auto found = byNumber_.find(static_cast<int>(databaseNo));
  return found != byNumber_.end() ? found->second : nullptr;
}

bool CTextDbWriter::Prepare(db::Error& error) {
  if (all_ != nullptr) return recordkit::CreateTextTable(*all_, error);
  bool ok = true;
  // The call stands left of the && so that every database gets its table even after one has
  // failed.
  for (const auto& database : owned_) ok = recordkit::CreateTextTable(*database, error) && ok;
  return ok;
}

bool CTextDbWriter::Run(db::Database& database, const std::string& sql, const db::Params& values,
                        db::Error& error) {
  const bool succeeded = database.Execute(sql, values, error);
  if (!succeeded && log_) log_->Append(sql, values);
  if (activity_) activity_(succeeded);
  return succeeded;
}

// An empty table gives a null maximum, which is returned as no id.
std::optional<int64_t> CTextDbWriter::NewestRowId(db::Database& database) {
  db::ResultSet rows;
  db::Error error;
  if (!database.Query(std::string("SELECT max(f_id) FROM ") + recordkit::kTextTable, {}, rows,
                      error) ||
      rows.rows.empty() || rows.rows[0].empty() || !rows.rows[0][0])
    return std::nullopt;
  return std::stoll(*rows.rows[0][0]);
}

bool CTextDbWriter::Write(const tagLIVE_TEXT_INFO& info, std::string_view text, db::Error& error) {
  db::Database* database = Connection(info.databaseNo);
  if (database == nullptr) {
    error = {db::kErrBadArgument, "Collector",
             "no text database for device type " + std::to_string(info.databaseNo)};
    return false;
  }
  const win::SYSTEMTIME& t = info.time;
  recordkit::TextRow row;
  row.time = {t.wYear, t.wMonth, t.wDayOfWeek, t.wDay, t.wHour, t.wMinute, t.wSecond,
              t.wMilliseconds};
  // The path may fill its field without a terminator, so the length is bounded by the field.
  row.savePath.assign(info.path, strnlen(info.path, sizeof info.path));
  row.savePos = info.position;
  row.camera = static_cast<int>(info.camera);
  row.text = text;
  const recordkit::Statement insert = recordkit::InsertTextRowStatement(row);
  if (!Run(*database, insert.sql, insert.values, error)) return false;
  // Without a listener the extra query for the id is saved.
  if (!notice_) return true;
  const std::optional<int64_t> id = NewestRowId(*database);
  // The row is already stored, so a missing id costs only the notice and the write still succeeds.
  if (!id || *id <= 0) return true;
  dvr::records::tagPOS_CMS_RECORD record{};
  record.rowId = static_cast<int32_t>(*id);
  record.databaseNo = static_cast<int32_t>(info.databaseNo);
  CopyBounded(record.path, sizeof record.path, row.savePath);
  record.position = info.position;
  record.queryValue = static_cast<int32_t>(info.textMode);
  record.time = info.time;
  CopyBounded(record.text, sizeof record.text, text);
  notice_(record);
  return true;
}

bool CTextDbWriter::DeleteBefore(const win::SYSTEMTIME& oldest, db::Error& error) {
  const std::optional<recordkit::Statement> erase =
      recordkit::DeleteTextRowsBeforeStatement(Time14(oldest));
  if (!erase) return false;
  std::vector<db::Database*> databases;
  if (all_ != nullptr) databases.push_back(all_);
  for (const auto& database : owned_) databases.push_back(database.get());
  bool ok = true;
  for (db::Database* database : databases) {
    if (!Run(*database, erase->sql, erase->values, error)) {
      ok = false;
      // A failed deletion skips the VACUUM of this database but not the remaining databases.
      continue;
    }
    // The freed pages go back to the file system; nothing is copied aside.
    if (database->engine() == db::Engine::SQLite && !Run(*database, "VACUUM", {}, error)) ok = false;
  }
  return ok;
}

int CTextDbWriter::TakeFeed() {
  db::Error error;
  tagLIVE_DBPOS_INFO position{};
  // A year of 0 means that no oldest time has been given.
  if (SHF_ReadDBPosInfo(&position) && position.oldest.wYear != 0) {
    const std::string oldest = Time14(position.oldest);
    // The feed is polled every few milliseconds, so the deletion runs only when the second has
    // changed. The time is remembered only after success, which makes a failed deletion run again
    // on the next pass.
    if (oldest != oldest_) {
      if (DeleteBefore(position.oldest, error))
        oldest_ = oldest;
      else
        Log("deleting the rows before the oldest recording", error);
    }
  }
  int written = 0;
  std::vector<char> text(kItemBytes), data(kItemBytes);
  tagLIVE_TEXT_INFO info{};
  // The stop flag is tested first, so no item is taken from the feed once stopping has begun.
  while (!stop_ && SHF_ReadTextInfo(&info, text.data(), kItemBytes, data.data(), kItemBytes)) {
    // The length comes from the feed and is held to the buffer's size.
    const size_t length = std::min<size_t>(info.textLength, kItemBytes);
    if (Write(info, std::string_view(text.data(), length), error))
      ++written;
    else
      Log("storing a text", error);
  }
  return written;
}

void CTextDbWriter::Start() {
  // Ends an earlier worker first. Stop sets the flag, so it has to be cleared after this call and
  // before the new thread reads it.
  Stop();
  stop_ = false;
  worker_ = std::thread([this] {
    while (!stop_) {
      TakeFeed();
      std::this_thread::sleep_for(kFeedPause);
    }
  });
}

// May be called again or without a Start. It waits for the pass in progress, and must not be
// called from a callback on the worker, which would then join itself.
void CTextDbWriter::Stop() {
  stop_ = true;
  if (worker_.joinable()) worker_.join();
}

}  // namespace collector
