/*
 * Decodes the text search requests of the main port and builds the messages that answer them.
 * ParseTextSearch reads its parameters at fixed offsets, while ParseItemConditions cuts a
 * slash-separated text into match conditions. Hits and the end of a list both start from
 * MessageHead, so the two share one layout. No state is kept between calls.
 */
#include "remotegate/text_search_request.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "remotegate/recorded_layout.h"

namespace rgate {
namespace {

// The cast keeps bytes from 0x80 up positive where char is signed.
int Byte(const char* p, int at) { return static_cast<uint8_t>(p[at]); }

// Takes seven bytes, the year high byte first: 0x07 0xE8 gives 7 * 256 + 232 = 2024.
TextSearchTime TimeAt(const char* p, int at) {
  return {(Byte(p, at) << 8) | Byte(p, at + 1), Byte(p, at + 2), Byte(p, at + 3),
          Byte(p, at + 4),                      Byte(p, at + 5), Byte(p, at + 6)};
}

template <size_t N>
void CopyInto(char (&field)[N], std::string_view text) {
  // A text too long for the field is cut, leaving the last byte for the terminator.
  const size_t n = std::min(text.size(), N - 1);
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

std::string MessageHead(const recstore::SYSTEMTIME& t, int number, int camera, size_t length) {
  std::string m = "ET";
  PutBeTime(m, t);
  PutBe16(m, static_cast<uint32_t>(number));
  m += static_cast<char>(camera);
  char digits[8];
  // The cap at 9999 keeps the number at four digits, which is exactly what the append below takes.
  std::snprintf(digits, sizeof digits, "%04u", static_cast<unsigned>(std::min<size_t>(length, 9999)));
  m.append(digits, 4);
  return m;
}

}  // namespace

std::string TextSearchTime::Text() const {
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", year, month, day, hour, minute,
                second);
  return text;
}

TextSearchRequest ParseTextSearch(const char* params, const char* data, int dataLength) {
  TextSearchRequest r;
  r.from = TimeAt(params, 0);
  r.to = TimeAt(params, 7);
  r.camera = Byte(params, 14);
  r.flags = Byte(params, 15);
  const int selectors = Byte(params, 16);
  // When several bits of a group are set the later test wins: selectors 12 sets amountMode to 1,
  // then to 2.
  if (selectors & 1) r.firstSelector = 1;
  if (selectors & 2) r.firstSelector = 2;
  if (selectors & 4) r.amountMode = 1;
  if (selectors & 8) r.amountMode = 2;
  if (selectors & 16) r.amountMode = 3;
  if (data && dataLength > 0) r.text.assign(data, size_t(dataLength));
  return r;
}

std::vector<recordkit::_tagSEARCHPARAM> ParseItemConditions(std::string_view text) {
  text = text.substr(0, kMaxItemSearchText);
  std::vector<recordkit::_tagSEARCHPARAM> out;
  size_t from = 0;
  // Text after the last slash is ignored. A skipped entry still moves on through the loop's step
  // and does not count towards the limit.
  for (size_t slash = text.find('/');
       slash != std::string_view::npos && out.size() < size_t(kMaxItemConditions);
       from = slash + 1, slash = text.find('/', from)) {
    const std::string_view entry = text.substr(from, slash - from);
    if (entry.size() < 2 || (entry[0] != '1' && entry[0] != '2')) continue;
    recordkit::_tagSEARCHPARAM p{};
    const std::string_view rest = entry.substr(2);
    if (entry[0] == '1') {
      p.index = -1;
      CopyInto(p.text, rest);
    } else {
      const size_t c1 = rest.find(',');
      // For "25,10,20" the commas are at 2 and 5, giving index 25, "10" and "20". Without a second
      // comma the length below becomes huge and substr stops at the end of the entry.
      const size_t c2 = c1 == std::string_view::npos ? c1 : rest.find(',', c1 + 1);
      p.index = std::atoi(std::string(rest.substr(0, c1)).c_str());
      if (c1 != std::string_view::npos) CopyInto(p.value1, rest.substr(c1 + 1, c2 - c1 - 1));
      if (c2 != std::string_view::npos) CopyInto(p.value2, rest.substr(c2 + 1));
    }
    out.push_back(p);
  }
  return out;
}

std::string TextHitMessage(const TextHit& hit) {
  // The length field has four digits: a longer line is cut to fit it.
  const std::string_view line = std::string_view(hit.line).substr(0, 9999);
  std::string m = MessageHead(hit.time, hit.number, hit.camera, line.size());
  char position[16];
  std::snprintf(position, sizeof position, "%010u", hit.savePos);
  m.append(position, 10);
  m.append(reinterpret_cast<const char*>(&hit.place), sizeof hit.place);
  m += line;
  return m;
}

std::string TextListEnd(int camera) {
  std::string m = MessageHead(recstore::SYSTEMTIME{}, 0, camera, 0);
  // Zeros fill the room where a hit carries its position and place.
  m.resize(58, '\0');
  return m;
}

}  // namespace rgate
