#pragma once
// The search items of a device type: section "ITEM_SEARCH" of its file
// DV/devtype%d.ini.
//   LEN        the number of items (at most kMaxItems)
//   DATA%d     (1-based) one item: "name,kind,label,column"
//                name    what the client is shown; also what precedes the
//                        value in a line when the label is empty
//                kind    1 the value is a word of text, 2 a number
//                label   the text that precedes the value in a line
//                column  0: the value follows the label; else the value
//                        starts at this 0-based column of the line
// A missing part leaves its field empty or 0.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace recordkit {

inline constexpr int kMaxItems = 64;
inline constexpr int kItemText = 64;

// One search item, as the network server lists it.
struct _tagITEMSEARCHINFO {
  char name[kItemText];
  uint8_t kind;  // 1 text, 2 number
  char label[kItemText];
  uint32_t column;
};

// Empty when the file cannot be read.
std::vector<_tagITEMSEARCHINFO> ReadItemDefinitions(const std::filesystem::path& deviceTypeFile);

}  // namespace recordkit
