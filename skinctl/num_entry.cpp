/*
 * Decides what typing does to a number's text, given only the text, the caret and the decimals.
 * OnNumberChar asks CanInsertAtCaret about digits and '.', and turns a sign into a new value for
 * the caller to show through FormatNumber.
 */
#include "skinctl/num_entry.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace skinctl {

bool CanInsertAtCaret(std::string_view text, int caret, int decimals) {
  const int len = static_cast<int>(text.size());
  const int p = caret;
  const auto minus = text.find('-');
  const int firstMinus = minus == std::string_view::npos ? -1 : static_cast<int>(minus);
  if (p <= firstMinus) return false;
  const auto dot = text.rfind('.');
  // A '.' typed here leaves at most `decimals` digits behind it: with 2 decimals, "1234" accepts
  // one from caret 2 on.
  if (dot == std::string_view::npos) return p >= len - decimals;
  const int q = static_cast<int>(dot);
  if (len - p >= q) return true;
  return !(p - q > decimals || len - q > decimals);
}

std::string FormatNumber(float value, int decimals) {
  decimals = decimals < 0 ? 0 : decimals > kMaxDecimals ? kMaxDecimals : decimals;
  char format[16];
  std::snprintf(format, sizeof format, "%%0.%df", decimals);
  // Lifts values that a float holds slightly too low: 1.005 is stored as 1.00499..., and adding
  // 0.0005 makes it show as "1.01" with 2 decimals.
  const double shown = value + 0.5 / std::pow(10.0, decimals + 1);
  // The largest float has 39 digits; with a sign, the point and 20 places that is 61 characters,
  // so the buffer holds it with its terminator.
  char text[64];
  std::snprintf(text, sizeof text, format, shown);
  return text;
}

float ParseNumber(std::string_view text) {
  // atof needs a terminated string, which a string_view does not promise.
  return static_cast<float>(std::atof(std::string(text).c_str()));
}

CharOutcome OnNumberChar(char c, std::string_view text, int caret, int decimals) {
  CharOutcome outcome;
  const float value = ParseNumber(text);
  if (c >= '0' && c <= '9') {
    outcome.passToEdit = CanInsertAtCaret(text, caret, decimals);
  } else if (c == '\b') {
    outcome.passToEdit = true;
  } else if (c == '+') {
    if (value <= 0) outcome.setValue = -value;
  } else if (c == '-') {
    outcome.setValue = -value;
  } else if (c == '.') {
    outcome.passToEdit =
        text.find('.') == std::string_view::npos && CanInsertAtCaret(text, caret, decimals);
  }
  return outcome;
}

}  // namespace skinctl
