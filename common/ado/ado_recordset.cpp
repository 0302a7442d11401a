#include "common/ado/ado_recordset.h"

#include <strings.h>

#include "common/ado/com_error.h"

namespace dvr::ado {

bool CAdoRecordset::Open(CAdoConnection* connection, std::string_view source, int /*cursorType*/,
                         int /*lockType*/, long /*options*/) {
  return Open(connection, source, db::Params{});
}

bool CAdoRecordset::Open(CAdoConnection* connection, std::string_view source,
                         const db::Params& params) {
  Close();
  db::Database* db = connection ? connection->GetDatabase() : nullptr;
  if (!db) {
    ReportComError({db::kErrClosed, "Recordset", "the connection is not open"}, 0);
    return false;
  }
  std::string sql(source);
  if (db::IsPlainIdentifier(source)) {
    if (!db->TableExists(source)) {
      ReportComError({db::kErrNoTable, "Recordset",
                      "Invalid object name '" + std::string(source) + "'."},
                     0);
      return false;
    }
    sql = "SELECT * FROM " + std::string(source);
  }
  db::Error error;
  if (!db->Query(sql, params, rows_, error)) {
    ReportComError(error, 0);
    return false;
  }
  open_ = true;
  return true;
}

void CAdoRecordset::Close() {
  open_ = false;
  rows_ = {};
  row_ = 0;
}

std::optional<std::string> CAdoRecordset::GetFieldValue(int column) const {
  if (IsEOF() || column < 0 || column >= GetFieldCount()) return std::nullopt;
  return rows_.rows[row_][column];
}

std::optional<std::string> CAdoRecordset::GetFieldValue(std::string_view column) const {
  for (int c = 0; c < GetFieldCount(); ++c) {
    const auto& name = rows_.columns[c];
    if (name.size() == column.size() &&
        strncasecmp(name.data(), column.data(), column.size()) == 0)
      return GetFieldValue(c);
  }
  return std::nullopt;
}

}  // namespace dvr::ado
