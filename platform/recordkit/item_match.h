#pragma once
// The item search's test of one stored line: every condition of the client
// must hold. A free-text condition (index -1) is contained in the line
// without regard to case; an item condition finds the item's label (or its
// name) in the line and reads the value after it (or at its column): a
// number between the first and the second value (an empty bound is open),
// or a word that contains the first value.

#include <string_view>
#include <vector>

#include "platform/recordkit/item_definitions.h"

namespace recordkit {

inline constexpr int kSearchText = 256;
inline constexpr int kSearchValue = 64;

// One condition of the client's item search.
struct _tagSEARCHPARAM {
  int index;  // -1 free text, else the item's index
  char text[kSearchText];
  char value1[kSearchValue];
  char value2[kSearchValue];
};

bool MatchesItemConditions(std::string_view line, const std::vector<_tagITEMSEARCHINFO>& items,
                           const _tagSEARCHPARAM* params, int count);

// Where `term` stands in `line`, without regard to case; npos when not.
size_t FindNoCase(std::string_view line, std::string_view term);

}  // namespace recordkit
