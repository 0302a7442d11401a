#pragma once
// CAdoRecordset: the rows of a table or a query on a CAdoConnection. The
// source is a table name (then every row and column of that table) or a
// SELECT text of the caller's own. A table that does not exist, a failed
// query or a closed connection gives false without a message box.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/ado/ado_connection.h"
#include "platform/db/database.h"

namespace dvr::ado {

// Cursor and lock types as the callers pass them (all rows are read at open,
// so every cursor behaves as a static one; updates go through commands).
inline constexpr int adOpenDynamic = 2;
inline constexpr int adLockOptimistic = 3;

class CAdoRecordset {
 public:
  CAdoRecordset() = default;
  virtual ~CAdoRecordset() = default;
  CAdoRecordset(const CAdoRecordset&) = delete;
  CAdoRecordset& operator=(const CAdoRecordset&) = delete;

  bool Open(CAdoConnection* connection, std::string_view source, int cursorType = adOpenDynamic,
            int lockType = adLockOptimistic, long options = -1);
  // The same with '?' placeholders of a query bound to `params`.
  bool Open(CAdoConnection* connection, std::string_view source, const db::Params& params);
  bool IsOpen() const { return open_; }
  void Close();

  // Row navigation.
  bool IsEOF() const { return !open_ || row_ >= rows_.rows.size(); }
  void MoveNext() { if (!IsEOF()) ++row_; }
  size_t GetRecordCount() const { return rows_.rows.size(); }
  int GetFieldCount() const { return static_cast<int>(rows_.columns.size()); }

  // The current row's value of a column (by position or name, without regard
  // to case); nullopt at the end, for an unknown column or for NULL.
  std::optional<std::string> GetFieldValue(int column) const;
  std::optional<std::string> GetFieldValue(std::string_view column) const;
  // The value as text into a buffer of `capacity` bytes, terminated (NULL
  // gives ""); false at the end, for an unknown column, or a value that
  // does not fit.
  bool GetFieldText(std::string_view column, char* buffer, size_t capacity) const;
  // The value as a 32-bit integer; nullopt when it is none.
  std::optional<int32_t> GetFieldInt(std::string_view column) const;
  // The length in bytes of the value in the current row (0 for NULL), -1
  // at the end or for an unknown column.
  long GetFieldActualSize(std::string_view column) const;

 private:
  int ColumnIndex(std::string_view column) const;  // -1 when unknown

  bool open_ = false;
  db::ResultSet rows_;
  size_t row_ = 0;
};

}  // namespace dvr::ado
