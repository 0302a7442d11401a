/*
 * Reads a whole table or query result into memory at open and then walks it with a row index. Open
 * must succeed before a value can be had; until then, and after Close, the set counts as at its
 * end. The text, integer and size getters find their column by name through ColumnIndex and read
 * the current row.
 */
#include "common/ado/ado_recordset.h"

#include <strings.h>

#include <charconv>
#include <cstring>

#include "common/ado/com_error.h"

namespace dvr::ado {

bool CAdoRecordset::Open(CAdoConnection* connection, std::string_view source, int /*cursorType*/,
                         int /*lockType*/, long /*options*/) {
  return Open(connection, source, db::Params{});
}

bool CAdoRecordset::Open(CAdoConnection* connection, std::string_view source,
                         const db::Params& params) {
  // Closing first puts the row index back to 0 and drops the old rows, so a failed Open never
  // leaves the former result readable.
  Close();
  db::Database* db = connection ? connection->GetDatabase() : nullptr;
  if (!db) {
    ReportComError({db::kErrClosed, "Recordset", "the connection is not open"}, 0);
    return false;
  }
  std::string sql(source);
  // A table name cannot be bound to a '?', so it is joined into the SQL text, and only after
  // passing as a plain identifier of an existing table.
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
  // Set only after the query succeeded: IsEOF tests this flag first, so whatever a failed query
  // left in the rows stays out of reach.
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

// When a join yields two columns of the same name, the first one wins.
int CAdoRecordset::ColumnIndex(std::string_view column) const {
  for (int c = 0; c < GetFieldCount(); ++c) {
    const auto& name = rows_.columns[c];
    if (name.size() == column.size() &&
        strncasecmp(name.data(), column.data(), column.size()) == 0)
      return c;
  }
  return -1;
}

std::optional<std::string> CAdoRecordset::GetFieldValue(std::string_view column) const {
  return GetFieldValue(ColumnIndex(column));
}

bool CAdoRecordset::GetFieldText(std::string_view column, char* buffer, size_t capacity) const {
  const long size = GetFieldActualSize(column);
  // The negative size must be ruled out before the cast to size_t. One byte is added for the
  // terminator: a 5-byte value needs a capacity of 6.
  if (size < 0 || !buffer || static_cast<size_t>(size) + 1 > capacity) return false;
  const std::string value = GetFieldValue(column).value_or("");
  std::memcpy(buffer, value.data(), value.size());
  buffer[value.size()] = '\0';
  return true;
}

std::optional<int32_t> CAdoRecordset::GetFieldInt(std::string_view column) const {
  const std::optional<std::string> value = GetFieldValue(column);
  if (!value) return std::nullopt;
  int32_t number = 0;
  const char* end = value->data() + value->size();
  const auto [at, error] = std::from_chars(value->data(), end, number);
  // The whole value must be a number that fits: "12" gives 12, while "12a", " 12", "" and
  // "2147483648" give nothing.
  if (error != std::errc() || at != end) return std::nullopt;
  return number;
}

long CAdoRecordset::GetFieldActualSize(std::string_view column) const {
  const int c = ColumnIndex(column);
  if (IsEOF() || c < 0) return -1;
  const auto& value = rows_.rows[row_][size_t(c)];
  return value ? static_cast<long>(value->size()) : 0;
}

}  // namespace dvr::ado
