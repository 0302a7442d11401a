/*
 * Owns a single database handle and passes commands to it, turning each failure into a report and
 * false.
 */
#include "common/ado/ado_connection.h"

#include "common/ado/com_error.h"

namespace dvr::ado {

CAdoConnection::~CAdoConnection() { Close(); }

bool CAdoConnection::Open(std::string_view connectionString) {
  db::Error error;
  if (Open(connectionString, error)) return true;
  ReportComError(error, 1);
  return false;
}

bool CAdoConnection::Open(std::string_view connectionString, db::Error& error) {
  // The old connection goes before the new one is tried, so a failed open leaves none held, and a
  // pointer from GetDatabase does not outlive this line.
  db_.reset();
  db_ = db::OpenDatabase(connectionString, error);
  return db_ != nullptr;
}

void CAdoConnection::Close() { db_.reset(); }

bool CAdoConnection::Execute(std::string_view sql, long /*options*/) {
  return Execute(sql, db::Params{});
}

bool CAdoConnection::Execute(std::string_view sql, const db::Params& params) {
  db::Error error;
  if (!db_) {
    // A missing connection is reported like an engine error, but without a box.
    ReportComError({db::kErrClosed, "Connection", "the connection is not open"}, 0);
    return false;
  }
  if (!db_->Execute(sql, params, error)) {
    ReportComError(error, 0);
    return false;
  }
  return true;
}

}  // namespace dvr::ado
