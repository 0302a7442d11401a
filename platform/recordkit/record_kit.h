#pragma once
// CRecordKitExt: the text database as the network server's searches see it:
// the search items of each device type (item_definitions.h), the connection
// text, the select statement over the text table (text_table.h) and the
// item search's test of a line.
//
// The connection text is key "CONNECTION" of section "DATABASE" in
// DV/recordkit.ini; without it the text database is the SQLite file
// database/postext.sqlite3 of the system folder. A text naming a server
// (platform/db/database.cpp) opens PostgreSQL.
//
// The select statement carries '?' placeholders and the values to bind:
// nothing the client sends becomes SQL text. It reads one page of a
// camera's lines in a time span, in the order they were written, after the
// row last read, so that a long span is walked page by page.
// One object per search thread.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/db/database.h"
#include "platform/recordkit/item_definitions.h"
#include "platform/recordkit/item_match.h"
#include "platform/recordkit/text_table.h"

namespace recordkit {

inline constexpr const char* kDefaultConnection = "Provider=SQLite;Initial Catalog=postext";

using SelectStatement = Statement;

// TextPage::camera for the lines of every camera.
inline constexpr int kAllTextCameras = 100;

// Which page of the span to read.
struct TextPage {
  int camera = 0;  // 0-based, or kAllTextCameras
  int64_t afterId = 0;  // the last f_id read, 0 for the first page
  int rows = 500;
};

class CRecordKitExt {
 public:
  // `deviceFolder`: the folder of the device-type files (DV beside the programs).
  explicit CRecordKitExt(std::filesystem::path deviceFolder);

  // Non-zero when the device type's file was read (it may list no items).
  int LoadData(int deviceType);
  int GetItemSearchElementsCount(int deviceType) const;
  // Fills up to `count` items; gives how many.
  int GetItemSearchElement(int deviceType, _tagITEMSEARCHINFO* items, int count) const;
  int GetItemSearchElementByIndex(int deviceType, int index, _tagITEMSEARCHINFO* item) const;
  // Non-zero when the connection text fits `size` bytes with its terminator.
  int GetConnectionString(char* buffer, size_t size) const;
  // The select statement of the span "YYYYMMDDhhmmss" .. "YYYYMMDDhhmmss"
  // (both included) for the page; the free-text conditions narrow it. Zero
  // for times that are not 14 digits, or a statement longer than `capacity`
  // less its terminator.
  int GetSelectQueryByItemIndex(int itemIndex, const char* start, const char* end,
                                const _tagSEARCHPARAM* params, int count, int flags,
                                const TextPage& page, size_t capacity,
                                SelectStatement& out) const;
  // Non-zero when the line meets every condition (with the item definitions
  // of the device type loaded last).
  int IsValidSearchRecord(const char* line, const _tagSEARCHPARAM* params, int count,
                          int flags) const;

 private:
  const std::vector<_tagITEMSEARCHINFO>* Items(int deviceType) const;

  std::filesystem::path folder_;
  std::map<int, std::vector<_tagITEMSEARCHINFO>> items_;
  int lastType_ = -1;
};

}  // namespace recordkit
