#pragma once
// The text search as the main port carries it: the 17 bytes of "ET" with
// its search text, the item conditions of the item search, and the hit
// message. The multi-byte numbers of these messages are big-endian (the
// protocol's own choice for them, unlike the little-endian records
// elsewhere on the wire).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/recordkit/item_match.h"
#include "platform/recstore/records.h"

namespace rgate {

struct TextSearchTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // "%04d%02d%02d%02d%02d%02d"
  std::string Text() const;
};

struct TextSearchRequest {
  TextSearchTime from, to;
  int camera = 0;        // camera or device byte
  int flags = 0;         // 8 selection flags, bit 0 first
  int firstSelector = 0; // 1 or 2
  int amountMode = 0;    // 1, 2 or 3
  std::string text;      // the search text
};

// The 17 parameter bytes and the data that follows them.
TextSearchRequest ParseTextSearch(const char* params, const char* data, int dataLength);

// The item search's conditions: entries ended by "/"; "1" and one more
// character, then a free text (index -1); "2" and one more character, then
// "index,first,second". At most kMaxItemConditions, of the first
// kMaxItemSearchText characters.
inline constexpr int kMaxItemConditions = 4;
inline constexpr size_t kMaxItemSearchText = 1024;
std::vector<recordkit::_tagSEARCHPARAM> ParseItemConditions(std::string_view text);

// One hit of a text search.
struct TextHit {
  recstore::SYSTEMTIME time{};
  int number = 0;  // from 1
  int camera = 0;
  uint32_t savePos = 0;
  recstore::tagPOS_HIT_PLACE place{};
  std::string line;
};
// The 58-byte "ET" message and the line.
std::string TextHitMessage(const TextHit& hit);
// The message that ends a result list: bytes 18 to 57 zero, no line.
std::string TextListEnd(int camera);

}  // namespace rgate
