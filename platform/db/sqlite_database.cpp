/*
 * Runs the Database interface on an SQLite file. OpenSqlite creates the folder and file where
 * needed and passes the handle to an SqliteDatabase, which closes it on destruction. Run prepares,
 * binds, steps and finalizes the statements of a text one after another and stops at the first
 * failure, with the reason in `error`.
 */
#include <sqlite3.h>

#include <system_error>

#include "platform/db/engines.h"

namespace db {
namespace {

constexpr const char* kSource = "SQLite";

class SqliteDatabase final : public Database {
 public:
  explicit SqliteDatabase(sqlite3* handle) : db_(handle) {
    // A statement that meets another connection's lock retries for up to 5 seconds before it fails
    // as busy.
    sqlite3_busy_timeout(db_, 5000);
  }
  ~SqliteDatabase() override { sqlite3_close_v2(db_); }

  Engine engine() const override { return Engine::SQLite; }
  bool IsConnected() const override { return true; }

  const char* TableExistsQuery() const override {
    return "SELECT 1 FROM sqlite_master WHERE type IN ('table','view') AND name = ? "
           "COLLATE NOCASE";
  }

 private:
  // The message belongs to the latest call on the handle, so this must run before another call
  // replaces it.
  bool Fail(Error& error) const {
    error = {kErrUnspecified, kSource, sqlite3_errmsg(db_)};
    return false;
  }

  bool Bind(sqlite3_stmt* stmt, const Params& params) {
    // The counts must be equal: SQLite would run an unbound placeholder as NULL without an error.
    // The caller finalizes the statement.
    if (static_cast<int>(params.size()) != sqlite3_bind_parameter_count(stmt)) return false;
    for (size_t i = 0; i < params.size(); ++i) {
      // SQLite numbers parameters from 1.
      int index = static_cast<int>(i) + 1;
      int rc = SQLITE_OK;
      if (const auto* text = std::get_if<std::string>(&params[i])) {
        // SQLITE_TRANSIENT makes SQLite take its own copy of the text.
        rc = sqlite3_bind_text(stmt, index, text->data(), static_cast<int>(text->size()),
                               SQLITE_TRANSIENT);
      } else if (const auto* number = std::get_if<int64_t>(&params[i])) {
        rc = sqlite3_bind_int64(stmt, index, *number);
      } else {
        rc = sqlite3_bind_null(stmt, index);
      }
      if (rc != SQLITE_OK) return false;
    }
    return true;
  }

  // Runs every statement of the text; the parameters belong to the first.
  bool Run(std::string_view sql, const Params& params, ResultSet* rows, Error& error) override {
    const char* tail = sql.data();
    const char* end = sql.data() + sql.size();
    bool first = true;
    while (tail < end) {
      sqlite3_stmt* stmt = nullptr;
      const char* next = nullptr;
      // Compiles only the first statement from `tail` and sets `next` just past it. The length is
      // passed because a string_view need not end in a zero.
      if (sqlite3_prepare_v2(db_, tail, static_cast<int>(end - tail), &stmt, &next) !=
          SQLITE_OK)
        return Fail(error);
      tail = next;
      if (!stmt) continue;  // white space or a comment
      // Statements after the first get an empty list, so a placeholder in one of them is refused.
      if (!Bind(stmt, first ? params : Params{})) {
        sqlite3_finalize(stmt);
        error = {kErrBadArgument, kSource, "the parameters do not match the statement"};
        return false;
      }
      first = false;
      int rc;
      while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        // Without a ResultSet the statement is still stepped to its end, so that it takes full
        // effect.
        if (!rows) continue;
        int n = sqlite3_column_count(stmt);
        // Names are taken along with the first row; a query that gives no row leaves `columns`
        // empty.
        if (rows->columns.empty()) {
          for (int c = 0; c < n; ++c) rows->columns.emplace_back(sqlite3_column_name(stmt, c));
        }
        auto& row = rows->rows.emplace_back();
        for (int c = 0; c < n; ++c) {
          // The text is fetched before its length because the fetch may convert the value, say the
          // integer 42 to "42", and the length must be that of the converted form. Null stands for
          // SQL NULL.
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
          if (text)
            row.emplace_back(std::string(text, sqlite3_column_bytes(stmt, c)));
          else
            row.emplace_back(std::nullopt);
        }
      }
      if (rc != SQLITE_DONE) {
        Fail(error);
        sqlite3_finalize(stmt);
        return false;
      }
      sqlite3_finalize(stmt);
    }
    // The text held only white space or comments, so the values found no statement to go to.
    if (first && !params.empty()) {
      error = {kErrBadArgument, kSource, "the parameters do not match the statement"};
      return false;
    }
    return true;
  }

  sqlite3* db_;
};

}  // namespace

std::unique_ptr<Database> OpenSqlite(const std::filesystem::path& folder,
                                     const std::string& fileName, Error& error) {
  std::error_code ec;
  // The result is not looked at: if the folder is missing, the open below fails and reports it.
  std::filesystem::create_directories(folder, ec);
  auto path = (folder / fileName).string();
  sqlite3* handle = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &handle,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                           nullptr);
  // SQLite usually gives a handle even when opening fails; it carries the message and must still
  // be closed.
  if (rc != SQLITE_OK) {
    error = {kErrUnspecified, kSource,
             handle ? sqlite3_errmsg(handle) : "cannot open the database file"};
    sqlite3_close_v2(handle);
    return nullptr;
  }
  return std::make_unique<SqliteDatabase>(handle);
}

}  // namespace db
