#pragma once
// The text table: every point-of-sale or access-control line the capture
// program stores, tied to a camera and a recorded picture. One definition
// for the writer (the capture program) and the readers (the network
// server's searches):
//   f_id       row number, rising in the order the lines were written
//   f_systime  "%04d%02d%02d%02d%02d%02d%02d%03d": year, month, day of the
//              week, day, hour, minute, second, milliseconds
//   f_savepath the volume file of the line's picture (as the store gave it)
//   f_savepos  the picture's position in that file
//   f_cam      camera, 0-based
//   f_text     the line, any length
// indexed on camera and time, and on camera and row number.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/database.h"
#include "platform/win/systime.h"

namespace recordkit {

inline constexpr const char* kTextTable = "pos_text";
// f_systime as "YYYYMMDDhhmmss", the day of the week left out: the SQL
// expression the statements compare times with.
inline constexpr const char* kLineTimeKey = "substr(f_systime, 1, 6) || substr(f_systime, 9, 8)";

// The time as f_systime writes it (17 digits of date, the day of the week
// between month and day, then 9 of the time). The day of the week is kept
// as the writer gives it; the searches never compare it.
struct LineTime {
  int year = 0, month = 0, dayOfWeek = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
};
std::string FormatLineTime(const LineTime& t);
// False for a text that is not 19 digits (the fields are not range-checked).
bool ParseLineTime(const std::string& text, LineTime& out);
// The fields as a SYSTEMTIME, and back (the day of the week as it stands).
win::SYSTEMTIME SystemTimeOf(const LineTime& t);
LineTime LineTimeOf(const win::SYSTEMTIME& t);

// The statements that make the table and its index when they are missing.
std::vector<std::string> CreateTextTableStatements(db::Engine engine);

// One line to store.
struct TextRow {
  LineTime time;
  std::string savePath;
  uint32_t savePos = 0;
  int camera = 0;
  std::string text;
};
// A statement and the values of its '?' placeholders, in order.
struct Statement {
  std::string sql;
  db::Params values;
};
// Appends the row.
Statement InsertTextRowStatement(const TextRow& row);
// Deletes the rows older than a time "YYYYMMDDhhmmss" (year, month, day,
// hour, minute, second: the day of the week of f_systime is passed over);
// none for a text that is not 14 digits.
std::optional<Statement> DeleteTextRowsBeforeStatement(const std::string& time14);

// Makes the table when needed and appends the row; false with the reason.
bool CreateTextTable(db::Database& database, db::Error& error);
bool InsertTextRow(db::Database& database, const TextRow& row, db::Error& error);

}  // namespace recordkit
