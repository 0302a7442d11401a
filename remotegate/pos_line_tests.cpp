/*
 * Character-level tests and extractors for one line of point-of-sale text. The position tests find
 * the first character from either end that is not skipped and then ask whether it is a digit; the
 * number tests also skip "." and ",", the non-number tests do not. The extractors walk forward
 * once and copy what they accept.
 */
#include "remotegate/pos_line_tests.h"

#include <cstdlib>

#include "platform/recordkit/item_match.h"

namespace rgate {
namespace {

constexpr char kDel = 127;

// The cast gives the same result where plain char is unsigned: 0xE9 becomes -23 and counts as a
// blank.
bool IsBlank(char c) { return static_cast<signed char>(c) < 33; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlankOrDel(char c) { return IsBlank(c) || c == kDel; }
bool IsBlankOrPunct(char c) { return IsBlank(c) || c == '.' || c == ','; }

// The first character from the front that `skip` does not pass over.
template <typename Skip>
std::optional<char> FirstOther(std::string_view line, Skip skip) {
  for (char c : line)
    if (!skip(c)) return c;
  return std::nullopt;
}

// The same from the back; the line's first character is never examined.
template <typename Skip>
std::optional<char> LastOther(std::string_view line, Skip skip) {
  for (size_t i = line.size(); i > 1; --i)
    if (!skip(line[i - 1])) return line[i - 1];
  return std::nullopt;
}

}  // namespace

std::optional<Found> ContainsNoCase(std::string_view line, std::string_view term) {
  const size_t at = recordkit::FindNoCase(line, term);
  if (at == std::string_view::npos) return std::nullopt;
  // The last index is inclusive, so a five-letter term found at 4 gives 4 and 8. The term must not
  // be empty, or the subtraction would wrap around at index 0.
  return Found{at, at + term.size() - 1};
}

bool BeginsWithNumber(std::string_view line) {
  const auto c = FirstOther(line, IsBlankOrPunct);
  // A line of skipped characters only passes, here and in the three tests below. The tests are not
  // opposites: ".5" begins with a number and also with a non-number.
  return !c || IsDigit(*c);
}

bool BeginsWithNonNumber(std::string_view line) {
  const auto c = FirstOther(line, IsBlankOrDel);
  return !c || !IsDigit(*c);
}

bool EndsWithNumber(std::string_view line) {
  const auto c = LastOther(line, [](char x) { return IsBlankOrPunct(x) || x == kDel; });
  return !c || IsDigit(*c);
}

bool EndsWithNonNumber(std::string_view line) {
  const auto c = LastOther(line, IsBlankOrDel);
  return !c || !IsDigit(*c);
}

bool ExtractValue(std::string_view line, size_t start, int mode, char separator, std::string& value) {
  value.clear();
  bool armed = false;  // the mode's stop may come now
  for (size_t i = start; i < line.size(); ++i) {
    const char c = line[i];
    switch (mode) {
      case 0:
        if (armed && c == ' ') return true;
        armed = true;
        break;
      case 1:
        if (armed && IsBlankOrDel(c)) return true;
        if (!IsBlankOrDel(c)) armed = true;
        break;
      case 2:
        // What stands before the first digit is copied too: ": 45 x" yields ": 45".
        if (armed && !IsDigit(c)) return true;
        if (IsDigit(c)) armed = true;
        break;
      case 3:
        if (c == separator) return true;
        break;
      default:
        return false;
    }
    value += c;
  }
  return false;
}

std::vector<double> NumbersIn(std::string_view text) {
  std::vector<double> numbers;
  std::string number;
  auto end = [&] {
    if (!number.empty()) numbers.push_back(std::strtod(number.c_str(), nullptr));
    number.clear();
  };
  for (char c : text) {
    // A comma ends a number and a leading "." is dropped, so "1,250.00" gives 1 and 250, and ".5"
    // gives 5.
    if (IsDigit(c) || (c == '.' && !number.empty()))
      number += c;
    else if (c != '\t' || number.empty())
      end();
  }
  end();
  return numbers;
}

}  // namespace rgate
