/*
 * Turns the ITEM_SEARCH section of a device type's file into fixed-size records, cutting texts
 * that are too long for their field. A missing DATA entry still adds a zeroed record, so DATA%d is
 * always at index %d - 1, the index by which search conditions name an item.
 */
#include "platform/recordkit/item_definitions.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win/ini_file.h"

namespace recordkit {
namespace {

void CopyInto(char (&field)[kItemText], const std::string& text) {
  const size_t n = std::min(text.size(), sizeof field - 1);
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

// Returns at least one part, even for empty text, so the caller may read parts[0] unchecked. Empty
// parts are kept: "a,,b" gives three.
std::vector<std::string> SplitAtCommas(const std::string& text) {
  std::vector<std::string> parts;
  size_t from = 0;
  while (true) {
    const size_t comma = text.find(',', from);
    // Without a further comma the length is huge, and substr cuts it to the rest of the text.
    parts.push_back(text.substr(from, comma - from));
    if (comma == std::string::npos) return parts;
    from = comma + 1;
  }
}

}  // namespace

std::vector<_tagITEMSEARCHINFO> ReadItemDefinitions(const std::filesystem::path& deviceTypeFile) {
  std::vector<_tagITEMSEARCHINFO> items;
  win::IniFile file;
  if (!file.Load(deviceTypeFile)) return items;
  const int count = std::clamp(std::atoi(file.Find("ITEM_SEARCH", "LEN").value_or("0").c_str()),
                               0, kMaxItems);
  for (int i = 1; i <= count; ++i) {
    const std::vector<std::string> parts =
        SplitAtCommas(file.Find("ITEM_SEARCH", "DATA" + std::to_string(i)).value_or(""));
    _tagITEMSEARCHINFO& item = items.emplace_back();
    std::memset(&item, 0, sizeof item);
    CopyInto(item.name, parts[0]);
    if (parts.size() > 1) item.kind = static_cast<uint8_t>(std::atoi(parts[1].c_str()));
    if (parts.size() > 2) CopyInto(item.label, parts[2]);
    if (parts.size() > 3) item.column = static_cast<uint32_t>(std::max(0, std::atoi(parts[3].c_str())));
  }
  return items;
}

}  // namespace recordkit
