#pragma once
// CAdoConnection: one connection to the database a connection string names
// (platform/db: an SQLite file in the system folder, or a PostgreSQL server).
// Every failure is reported with ReportComError and becomes false; only a
// failed Open shows a message box. Single-threaded, like the connection it
// wraps: callers that share one serialise their calls.

#include <memory>
#include <string_view>

#include "platform/db/database.h"

namespace dvr::ado {

class CAdoConnection {
 public:
  CAdoConnection() = default;
  virtual ~CAdoConnection();
  CAdoConnection(const CAdoConnection&) = delete;
  CAdoConnection& operator=(const CAdoConnection&) = delete;

  // Releases the connection held so far, then opens a new one.
  bool Open(std::string_view connectionString);
  // The same without a message box (for programs without a desktop): the
  // reason goes to `error`.
  bool Open(std::string_view connectionString, db::Error& error);
  // True while a connection is held and its link is up.
  bool IsOpen() const { return db_ && db_->IsConnected(); }
  void Close();

  // Runs a command; `options` is accepted for the callers' sake (they pass -1).
  bool Execute(std::string_view sql, long options = -1);
  // Runs a command with '?' placeholders bound to `params`.
  bool Execute(std::string_view sql, const db::Params& params);

  // The open connection, or null.
  db::Database* GetDatabase() const { return db_.get(); }

 private:
  std::unique_ptr<db::Database> db_;
};

}  // namespace dvr::ado
