/*
 * Checks a stored line against the client's conditions and stops at the first that fails; with no
 * conditions every line matches. For an item condition the value is first cut out of the line,
 * then compared as a number or as text.
 */
#include "platform/recordkit/item_match.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace recordkit {
namespace {

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// The cast keeps bytes above 0x7F, negative where char is signed, from counting as blanks.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// The value of an item in the line, or none when its label is absent.
bool ItemValue(std::string_view line, const _tagITEMSEARCHINFO& item, std::string& value) {
  size_t at;
  if (item.column > 0) {
    if (item.column >= line.size()) return false;
    at = item.column;
  } else {
    const std::string_view label = item.label[0] ? item.label : item.name;
    const size_t found = FindNoCase(line, label);
    if (label.empty() || found == std::string_view::npos) return false;
    at = found + label.size();
  }
  while (at < line.size() && IsBlank(line[at])) ++at;
  // For a number item labelled "Sum", the line "SUM  12.50 EUR" gives "12.50": the blanks are
  // skipped and the scan ends at the next one.
  size_t end = at;
  if (item.kind == 2) {
    while (end < line.size() && (std::isdigit(static_cast<unsigned char>(line[end])) ||
                                 line[end] == '.' || line[end] == '-'))
      ++end;
  } else {
    while (end < line.size() && !IsBlank(line[end])) ++end;
  }
  value.assign(line.substr(at, end - at));
  return !value.empty();
}

bool ItemHolds(std::string_view line, const _tagITEMSEARCHINFO& item, const _tagSEARCHPARAM& p) {
  std::string value;
  if (!ItemValue(line, item, value)) return false;
  // A text item without a first value matches any line in which the item has a value.
  if (item.kind != 2) return p.value1[0] == '\0' || FindNoCase(value, p.value1) != std::string::npos;
  char* end = nullptr;
  const double number = std::strtod(value.c_str(), &end);
  // The scan also lets through texts such as "-" or ".", which are no numbers and fail here.
  if (end == value.c_str()) return false;
  if (p.value1[0] && number < std::strtod(p.value1, nullptr)) return false;
  if (p.value2[0] && number > std::strtod(p.value2, nullptr)) return false;
  return true;
}

}  // namespace

size_t FindNoCase(std::string_view line, std::string_view term) {
  // An empty term counts as not found, so callers test for an empty condition before they search.
  if (term.empty() || term.size() > line.size()) return std::string_view::npos;
  for (size_t i = 0; i + term.size() <= line.size(); ++i) {
    size_t k = 0;
    while (k < term.size() && Upper(line[i + k]) == Upper(term[k])) ++k;
    if (k == term.size()) return i;
  }
  return std::string_view::npos;
}

bool MatchesItemConditions(std::string_view line, const std::vector<_tagITEMSEARCHINFO>& items,
                           const _tagSEARCHPARAM* params, int count) {
  for (int i = 0; i < count; ++i) {
    const _tagSEARCHPARAM& p = params[i];
    if (p.index < 0) {
      if (p.text[0] && FindNoCase(line, p.text) == std::string_view::npos) return false;
    } else if (p.index >= static_cast<int>(items.size()) || !ItemHolds(line, items[size_t(p.index)], p)) {
      return false;
    }
  }
  return true;
}

}  // namespace recordkit
