/*
 * Builds the search side of the text database: item lists read from device-type files, the
 * connection text, a paged select statement, and a test of single lines. LoadData has to succeed
 * for a device type before the item getters give anything for it, and it also picks the item list
 * the line test uses. A search is split in two: time span, camera and free text go into the SQL,
 * while conditions on items are left to IsValidSearchRecord, to be run on the lines the query
 * returns.
 */
#include "platform/recordkit/record_kit.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <system_error>

#include "platform/recordkit/device_type_file.h"
#include "platform/recordkit/text_table.h"
#include "platform/win/ini_file.h"

namespace recordkit {
namespace {

bool IsTimeText(const char* text) {
  // Checks length and digits only, so "20241399999999" passes; the text is compared as a string
  // and not converted to a date.
  if (!text || std::strlen(text) != 14) return false;
  return std::all_of(text, text + 14, [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// A LIKE pattern matching the text anywhere, its wildcards escaped with '!'.
std::string ContainsPattern(const char* text) {
  // "0%" becomes "%0!%%": the outer signs match what surrounds the text, the escaped one matches a
  // real percent sign. Letters are lowered because the statement compares with LOWER(f_text).
  std::string pattern = "%";
  for (const char* c = text; *c; ++c) {
    if (*c == '%' || *c == '_' || *c == '!') pattern += '!';
    pattern += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  }
  return pattern + "%";
}

}  // namespace

CRecordKitExt::CRecordKitExt(std::filesystem::path deviceFolder) : folder_(std::move(deviceFolder)) {}

int CRecordKitExt::LoadData(int deviceType) {
  if (deviceType < 0) return 0;
  const auto file = DeviceTypeFileIn(folder_, deviceType);
  // With the error code passed in, a missing or unreadable path gives 0 instead of an exception.
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return 0;
  // Loading a type again replaces its list. A failed load leaves both the old list and lastType_
  // as they were.
  items_[deviceType] = ReadItemDefinitions(file);
  lastType_ = deviceType;
  return 1;
}

const std::vector<_tagITEMSEARCHINFO>* CRecordKitExt::Items(int deviceType) const {
  const auto found = items_.find(deviceType);
  return found == items_.end() ? nullptr : &found->second;
}

int CRecordKitExt::GetItemSearchElementsCount(int deviceType) const {
  const auto* items = Items(deviceType);
  return items ? static_cast<int>(items->size()) : 0;
}

int CRecordKitExt::GetItemSearchElement(int deviceType, _tagITEMSEARCHINFO* out, int count) const {
  const auto* items = Items(deviceType);
  if (!items || !out) return 0;
  // A negative count makes n negative; it is raised to 0 for both the copy and the result.
  const int n = std::min(count, static_cast<int>(items->size()));
  std::copy_n(items->begin(), std::max(n, 0), out);
  return std::max(n, 0);
}

int CRecordKitExt::GetItemSearchElementByIndex(int deviceType, int index,
                                               _tagITEMSEARCHINFO* item) const {
  const auto* items = Items(deviceType);
  if (!items || !item || index < 0 || index >= static_cast<int>(items->size())) return 0;
  *item = (*items)[size_t(index)];
  return 1;
}

int CRecordKitExt::GetConnectionString(char* buffer, size_t size) const {
  win::IniFile settings;
  std::string text;
  // The file is read on each call, so a changed setting counts from the next one. A missing file,
  // missing key or empty value leads to the default.
  if (settings.Load(folder_ / "recordkit.ini"))
    text = settings.Find("DATABASE", "CONNECTION").value_or("");
  if (text.empty()) text = kDefaultConnection;
  // The size must include the terminator; when it does not fit, the buffer is left untouched.
  if (!buffer || text.size() + 1 > size) return 0;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return 1;
}

int CRecordKitExt::GetSelectQueryByItemIndex(int /*itemIndex*/, const char* start, const char* end,
                                             const _tagSEARCHPARAM* params, int count, int /*flags*/,
                                             const TextPage& page, size_t capacity,
                                             SelectStatement& out) const {
  if (!IsTimeText(start) || !IsTimeText(end)) return 0;
  // f_systime holds the day of the week between month and day: the span is
  // compared on year, month, day and time; the year and month alone bound
  // the index range.
  SelectStatement statement;
  statement.sql = std::string("SELECT f_id, f_systime, f_savepath, f_savepos, f_cam, f_text FROM ") +
                  kTextTable + " WHERE ";
  // The optional camera condition comes first in the text, so its value must also be the first one
  // bound.
  if (page.camera != kAllTextCameras) {
    statement.sql += "f_cam = ? AND ";
    statement.values.emplace_back(int64_t{page.camera});
  }
  statement.sql += std::string("f_systime >= ? AND f_systime <= ? AND f_id > ? AND ") + kLineTimeKey +
                   " BETWEEN ? AND ?";
  // The values follow the order of the placeholders above. For 20240310095900 to 20240310100059
  // the index range is "202403" to "202403999999999999", which takes in the whole month; BETWEEN
  // then narrows it to the exact seconds.
  const db::Params span = {std::string(start, 6), std::string(end, 6) + "999999999999", page.afterId,
                           std::string(start), std::string(end)};
  statement.values.insert(statement.values.end(), span.begin(), span.end());
  for (int i = 0; params && i < count; ++i) {
    // Conditions on items (index 0 and up) and empty texts add nothing here, so a page can hold
    // lines that IsValidSearchRecord still turns down.
    if (params[i].index >= 0 || params[i].text[0] == '\0') continue;
    statement.sql += " AND LOWER(f_text) LIKE ? ESCAPE '!'";
    statement.values.emplace_back(ContainsPattern(params[i].text));
  }
  statement.sql += " ORDER BY f_id LIMIT ?";
  statement.values.emplace_back(int64_t{std::max(page.rows, 1)});
  // Capacity limits the SQL text with its terminator, not the bound values. On failure the
  // caller's statement is unchanged.
  if (statement.sql.size() + 1 > capacity) return 0;
  out = std::move(statement);
  return 1;
}

int CRecordKitExt::IsValidSearchRecord(const char* line, const _tagSEARCHPARAM* params, int count,
                                       int /*flags*/) const {
  static const std::vector<_tagITEMSEARCHINFO> kNone;
  // Before a first successful load lastType_ is -1, which has no list, so the line is tested
  // against an empty one.
  const auto* items = Items(lastType_);
  return line && MatchesItemConditions(line, items ? *items : kNone, params, count) ? 1 : 0;
}

}  // namespace recordkit
