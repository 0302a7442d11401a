#pragma once
// The tests a point-of-sale line is put to, on the line in place. A blank is
// any character below 33 taken as a signed byte (so bytes from 128 upward
// are blanks too); DEL is 127.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rgate {

// Where a term stands in the line, without regard to case: the index of
// its first and of its last character.
struct Found {
  size_t first = 0, last = 0;
};
std::optional<Found> ContainsNoCase(std::string_view line, std::string_view term);

// Position tests (see pos_line_tests.cpp for what each skips).
bool BeginsWithNumber(std::string_view line);
bool BeginsWithNonNumber(std::string_view line);
bool EndsWithNumber(std::string_view line);
bool EndsWithNonNumber(std::string_view line);

// Copies from `start` into `value` until the mode's stop (not copied):
// 0 a space after the first copied character, 1 a blank or DEL after a
// visible character, 2 a non-digit after a digit, 3 the separator. False
// when the line ends first (the value copied so far remains).
bool ExtractValue(std::string_view line, size_t start, int mode, char separator, std::string& value);

// The numbers of the text in their order: digits, and a "." after a
// digit; a tab inside a number is skipped, any other character ends it.
std::vector<double> NumbersIn(std::string_view text);

}  // namespace rgate
