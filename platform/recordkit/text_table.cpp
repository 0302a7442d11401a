/*
 * Turns line times into the fixed-width text the table stores and back, and builds the SQL that
 * creates, fills and prunes that table. The statement builders only return text and bound values;
 * CreateTextTable and InsertTextRow also run them on a database. Formatting and parsing must agree
 * on the field widths, since the SQL time key cuts the same text by position.
 */
#include "platform/recordkit/text_table.h"

#include <cctype>
#include <cstdio>

namespace recordkit {

std::string FormatLineTime(const LineTime& t) {
  char text[40];
  // Leading zeros keep each field at its place: January is "01", 40 ms is "040". That lets the SQL
  // cut and compare times as plain text.
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d%02d%03d", t.year, t.month,
                t.dayOfWeek, t.day, t.hour, t.minute, t.second, t.ms);
  return text;
}

bool ParseLineTime(const std::string& text, LineTime& out) {
  if (text.size() != 19) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  // Offsets follow the widths written by FormatLineTime. The digit check above must come first, as
  // stoi throws on a text without a number.
  auto field = [&](size_t at, size_t n) { return std::stoi(text.substr(at, n)); };
  out = {field(0, 4), field(4, 2), field(6, 2), field(8, 2),
         field(10, 2), field(12, 2), field(14, 2), field(16, 3)};
  return true;
}

win::SYSTEMTIME SystemTimeOf(const LineTime& t) {
  win::SYSTEMTIME s{};
  s.wYear = static_cast<uint16_t>(t.year);
  s.wMonth = static_cast<uint16_t>(t.month);
  s.wDayOfWeek = static_cast<uint16_t>(t.dayOfWeek);
  s.wDay = static_cast<uint16_t>(t.day);
  s.wHour = static_cast<uint16_t>(t.hour);
  s.wMinute = static_cast<uint16_t>(t.minute);
  s.wSecond = static_cast<uint16_t>(t.second);
  s.wMilliseconds = static_cast<uint16_t>(t.ms);
  return s;
}

LineTime LineTimeOf(const win::SYSTEMTIME& t) {
  // Filled by position, so the order must match the fields of LineTime, weekday before day.
  return {t.wYear, t.wMonth, t.wDayOfWeek, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

std::vector<std::string> CreateTextTableStatements(db::Engine engine) {
  // Each engine has its own way of numbering rows itself. Readers page with "f_id > last read", so
  // later rows need higher numbers.
  const std::string id = engine == db::Engine::SQLite ? "f_id INTEGER PRIMARY KEY AUTOINCREMENT"
                                                      : "f_id BIGSERIAL PRIMARY KEY";
  return {std::string("CREATE TABLE IF NOT EXISTS ") + kTextTable + " (" + id +
              ", f_systime VARCHAR(19) NOT NULL, f_savepath VARCHAR(260) NOT NULL,"
              " f_savepos INTEGER NOT NULL, f_cam INTEGER NOT NULL, f_text TEXT NOT NULL)",
          std::string("CREATE INDEX IF NOT EXISTS pos_text_cam_time ON ") + kTextTable +
              " (f_cam, f_systime)",
          // The searches read a camera's lines page by page in the order
          // they were written.
          std::string("CREATE INDEX IF NOT EXISTS pos_text_cam_id ON ") + kTextTable + " (f_cam, f_id)"};
}

bool CreateTextTable(db::Database& database, db::Error& error) {
  // Stops at the first statement that fails, with its reason in error. Existing tables and indexes
  // are passed over, so calling it at each start does no harm.
  for (const std::string& statement : CreateTextTableStatements(database.engine()))
    if (!database.Execute(statement, {}, error)) return false;
  return true;
}

Statement InsertTextRowStatement(const TextRow& row) {
  // Values stand in the order of the column list; f_id is left out because the database assigns
  // it.
  return {std::string("INSERT INTO ") + kTextTable +
              " (f_systime, f_savepath, f_savepos, f_cam, f_text) VALUES (?, ?, ?, ?, ?)",
          {FormatLineTime(row.time), row.savePath, int64_t{row.savePos}, int64_t{row.camera},
           row.text}};
}

std::optional<Statement> DeleteTextRowsBeforeStatement(const std::string& time14) {
  if (time14.size() != 14 ||
      time14.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  // Strictly less: a row in the very second of the limit is kept.
  return Statement{std::string("DELETE FROM ") + kTextTable + " WHERE " + kLineTimeKey + " < ?",
                   {time14}};
}

bool InsertTextRow(db::Database& database, const TextRow& row, db::Error& error) {
  const Statement insert = InsertTextRowStatement(row);
  return database.Execute(insert.sql, insert.values, error);
}

}  // namespace recordkit
