/*
 * Turns an event log file into the text rows that the gallery's list shows. ReadLogRows reads the
 * whole file, drops records that fail the plausibility check and hands each of the others to RowOf
 * for formatting. SystemLogFile supplies the path when the caller has none of its own.
 */
#include "tools/skingallery/log_rows.h"

#include <QDateTime>
#include <QLocale>

#include "common/config/config_store.h"
#include "common/eventlog/log_reader.h"
#include "platform/win/paths.h"

namespace skingallery {

namespace {

using dvr::eventlog::FieldText;
using dvr::eventlog::IsPlausibleRecord;
using dvr::eventlog::ReadLogFile;
using dvr::eventlog::tagLOGRECORD;

LogRow RowOf(const tagLOGRECORD& r) {
  const QDateTime when(QDate(r.time.wYear, r.time.wMonth, r.time.wDay),
                       QTime(r.time.wHour, r.time.wMinute, r.time.wSecond, r.time.wMilliseconds));
  const auto text = FieldText(r.text, sizeof r.text);
  // The whole mask string is upper-cased, so its prefix has to be put back: a mask of 171 goes
  // from 0x000000ab to 0X000000AB to 0x000000AB.
  return {QLocale::system().toString(when, QLocale::ShortFormat), QString::number(r.typeCode),
          QStringLiteral("0x%1").arg(r.cameraMask, 8, 16, QChar('0')).toUpper().replace("0X", "0x"),
          QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))};
}

}  // namespace

std::optional<std::vector<LogRow>> ReadLogRows(const std::filesystem::path& file) {
  const auto content = ReadLogFile(file);
  // A file that was read but holds no plausible record gives an empty vector instead.
  if (!content) return std::nullopt;
  std::vector<LogRow> rows;
  for (const tagLOGRECORD& record : content->blocks)
    if (IsPlausibleRecord(record)) rows.push_back(RowOf(record));
  return rows;
}

std::filesystem::path SystemLogFile() {
  dvr::config::CConfigStore store;
  store.SetFilePath("halvane.dat");
  store.LoadSystem();
  return win::ToNativePath(store.GetSystemRecord()->logFile);
}

}  // namespace skingallery
