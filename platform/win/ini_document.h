#pragma once
// The lines of an INI file as the Windows private-profile functions read them.
//
//  - Lines end at LF; a CR before the LF is not part of the line.
//  - A line whose first non-blank character is '[' and that holds a ']' is a
//    section header: the name is the trimmed text between '[' and the first
//    ']'; what follows the ']' is ignored. A '[' line without ']' is no
//    header: it is an ordinary line of the section it stands in.
//  - A UTF-8 byte-order mark is not recognised: it is part of the first line,
//    so a header right after it is no header (as with the Windows functions).
//  - Any other line holding '=' and not starting with ';' is an entry: the
//    trimmed text before the first '=' is the key, the trimmed text after it
//    the value, without one pair of surrounding quotes (" or ').
//  - Entries before the first header belong to no section.
//  - Names match without regard to case. Of two headers with one name the
//    first holds the section; of two entries with one key the first holds
//    the value.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace win {

using IniEntries = std::vector<std::pair<std::string, std::string>>;

struct IniLine {
  enum Kind { kOther, kSection, kEntry } kind = kOther;
  std::string text;   // the line as read, without its line break
  std::string name;   // section name or key, trimmed
  std::string value;  // entry value, trimmed and unquoted
};

IniLine ParseIniLine(std::string text);

struct IniDocument {
  static constexpr size_t npos = static_cast<size_t>(-1);

  std::vector<IniLine> lines;
  std::string newline = "\n";  // CRLF when the file used it anywhere
  bool endsWithNewline = true;

  static IniDocument Parse(std::string_view content);
  // The lines joined again: the content read, byte for byte, when unchanged.
  std::string Text() const;

  // The line index of the section's header, or npos.
  size_t FindSection(std::string_view section) const;
  // One past the last line of the section whose header is at `header`.
  size_t SectionEnd(size_t header) const;
  const IniLine* FindEntry(std::string_view section, std::string_view key) const;
};

}  // namespace win
