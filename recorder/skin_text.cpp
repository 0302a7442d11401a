/*
 * Fills values into numbered texts without handing the text itself to printf. FillText walks the
 * pattern, ReadConversion parses what follows each '%', and Render formats the next value with a
 * spec rebuilt from the parsed parts. Length modifiers are dropped on the way, because the number
 * passed on is a plain int.
 */
#include "recorder/skin_text.h"

#include <cctype>
#include <cstdio>

#include "platform/facekit/skin_access.h"

namespace recorder {

namespace {

struct Conversion {
  std::string_view flags;
  int width = 0;
  char type = 0;
  size_t length = 0;  // characters of the pattern the conversion takes
};

// Reads "%[flags][width][length]type" at pattern[0] == '%'.
bool ReadConversion(std::string_view pattern, Conversion& out) {
  size_t i = 1;
  const size_t flagsStart = i;
  while (i < pattern.size() && std::string_view("-0+ #").find(pattern[i]) != std::string_view::npos) {
    ++i;
  }
  out.flags = pattern.substr(flagsStart, i - flagsStart);
  int width = 0;
  while (i < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[i]))) {
    width = width * 10 + (pattern[i] - '0');
    // The limit keeps the padded number inside Render's 96-byte buffer and the sum from
    // overflowing: "%100d" is refused once the width reaches 100.
    if (width > 64) return false;
    ++i;
  }
  out.width = width;
  while (i < pattern.size() && (pattern[i] == 'l' || pattern[i] == 'h')) ++i;
  if (i >= pattern.size()) return false;
  out.type = pattern[i];
  // i is the index of the type, so "%02d" gives flags "0", width 2 and length 4.
  out.length = i + 1;
  return std::string_view("diuxXcs").find(out.type) != std::string_view::npos;
}

std::string Render(const Conversion& conversion, const TextArg& arg, bool& fits) {
  fits = true;
  std::string spec = "%";
  spec += conversion.flags;
  if (conversion.width > 0) spec += std::to_string(conversion.width);
  char buffer[96];
  switch (conversion.type) {
    case 'c':
      if (arg.kind() != TextArg::kChar) break;
      spec += 'c';
      std::snprintf(buffer, sizeof buffer, spec.c_str(), arg.number());
      return buffer;
    case 's': {
      if (arg.kind() != TextArg::kText) break;
      std::string text(arg.text());
      const bool left = conversion.flags.find('-') != std::string_view::npos;
      // Padding only, never cutting: "%5s" with "ab" gives three spaces and "ab", "%-5s" puts the
      // spaces behind.
      while (text.size() < static_cast<size_t>(conversion.width)) {
        text.insert(left ? text.end() : text.begin(), ' ');
      }
      return text;
    }
    default:
      // A character is accepted as a number too, so "%d" with 'A' gives 65.
      if (arg.kind() == TextArg::kText) break;
      spec += conversion.type;
      std::snprintf(buffer, sizeof buffer, spec.c_str(), arg.number());
      return buffer;
  }
  fits = false;
  return {};
}

}  // namespace

std::string GetSkinText(int number) { return facekit::GetSkinText(number); }

std::string FillText(std::string_view pattern, std::initializer_list<TextArg> args) {
  std::string out;
  auto next = args.begin();
  size_t i = 0;
  while (i < pattern.size()) {
    if (pattern[i] != '%') {
      out += pattern[i++];
      continue;
    }
    if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
      out += '%';
      i += 2;
      continue;
    }
    Conversion conversion;
    if (!ReadConversion(pattern.substr(i), conversion) || next == args.end()) {
      // Only the '%' is copied here; the following characters go out as ordinary text, and no
      // value is used up.
      out += pattern[i++];
      continue;
    }
    bool fits = false;
    std::string value = Render(conversion, *next, fits);
    // Each conversion takes its value; one that does not fit stays as written.
    out += fits ? value : std::string(pattern.substr(i, conversion.length));
    // A misfit uses up its value as well, so later conversions keep theirs: "%s %d" with 5 and 7
    // gives "%s 7".
    ++next;
    i += conversion.length;
  }
  return out;
}

std::string SkinTextWith(int number, std::initializer_list<TextArg> args,
                         std::string_view fallback) {
  // Kept in a local because FillText reads it through a view.
  const std::string text = GetSkinText(number);
  return FillText(text.empty() ? fallback : std::string_view(text), args);
}

}  // namespace recorder
