#pragma once
// The rules of the numeric edit, apart from the widget: where a digit may
// be typed, how a value is shown, and what each typed character does.

#include <optional>
#include <string>
#include <string_view>

namespace skinctl {

// Whether a character may go in at `caret` (a character index) of `text`
// with `decimals` places: never at or before the first '-'; without a '.'
// only within the last `decimals` characters or at the end; with one, as
// long as the part after the '.' keeps at most `decimals` digits.
bool CanInsertAtCaret(std::string_view text, int caret, int decimals);

// The most decimal places a value is shown with.
constexpr int kMaxDecimals = 20;

// The value shown with `decimals` places (0..kMaxDecimals) ("%0.nf" of the value plus half a
// unit of the next place).
std::string FormatNumber(float value, int decimals);

// The value of a text as the edit reads it (atof: 0 when not a number).
float ParseNumber(std::string_view text);

// What a typed character does to the text.
struct CharOutcome {
  bool passToEdit = false;        // the edit inserts it
  std::optional<float> setValue;  // the text becomes FormatNumber of this
};
CharOutcome OnNumberChar(char c, std::string_view text, int caret, int decimals);

}  // namespace skinctl
