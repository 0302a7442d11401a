#pragma once
// Texts of the recorder by number, and filling the values into a text that
// comes from the skin. A skin text is never used as a printf format: its
// conversions ("%d", "%02d", "%c", "%s") are replaced one by one with the
// given values, a conversion that does not fit its value (or has none left)
// stays as written, and "%%" gives "%".

#include <initializer_list>
#include <string>
#include <string_view>

namespace recorder {

// The skin's text of the number; empty when the skin has none.
std::string GetSkinText(int number);

// One value for FillText.
class TextArg {
 public:
  TextArg(int value) : kind_(kNumber), number_(value) {}  // NOLINT: implicit by design
  TextArg(char value) : kind_(kChar), number_(static_cast<unsigned char>(value)) {}  // NOLINT
  TextArg(std::string_view value) : kind_(kText), text_(value) {}  // NOLINT
  TextArg(const char* value) : kind_(kText), text_(value) {}  // NOLINT
  TextArg(const std::string& value) : kind_(kText), text_(value) {}  // NOLINT

  enum Kind { kNumber, kChar, kText };
  Kind kind() const { return kind_; }
  int number() const { return number_; }
  std::string_view text() const { return text_; }

 private:
  Kind kind_;
  int number_ = 0;
  std::string_view text_;
};

std::string FillText(std::string_view pattern, std::initializer_list<TextArg> args);

// GetSkinText(number) filled with the values; `fallback` (a fixed text of the
// program, filled the same way) when the skin has no such text.
std::string SkinTextWith(int number, std::initializer_list<TextArg> args,
                         std::string_view fallback = {});

}  // namespace recorder
