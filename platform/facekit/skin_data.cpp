/*
 * Converts a parsed INI description into SkinData and holds the text forms of its values.
 * ReadSkinData walks the section names, turns each one that names an item into a number and a
 * SkinItem, and then reads the texts and messages. The value parsers report malformed input as
 * nullopt, and their callers decide whether that leaves a value empty, keeps a default or skips
 * the entry.
 */
#include "platform/facekit/skin_data.h"

#include <charconv>
#include <cstdio>
#include <vector>

#include "platform/win/text_case.h"
#include "platform/win/text_trim.h"

namespace facekit {
namespace {

using win::IniFile;
using win::ToLower;
using win::Trim;

// Keeps empty parts, so callers can check the count: "a,,b" gives three parts and an empty text
// gives one. The parts are views into the argument and must not outlive it.
std::vector<std::string_view> SplitCommas(std::string_view text) {
  std::vector<std::string_view> parts;
  while (true) {
    size_t comma = text.find(',');
    parts.push_back(Trim(text.substr(0, comma)));
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return parts;
}

// Item sections are named "Item<n>", n a positive decimal number.
std::optional<int> ItemNumber(std::string_view section) {
  constexpr std::string_view kPrefix = "item";
  if (section.size() <= kPrefix.size() || ToLower(section.substr(0, kPrefix.size())) != kPrefix)
    return std::nullopt;
  // "Item12" leaves "12" to parse, while "Items" leaves "s" and is rejected.
  auto n = ParseNumber(section.substr(kPrefix.size()));
  if (!n || *n < 1) return std::nullopt;
  return n;
}

void ReadNumbered(const IniFile::Entries& entries, std::map<int, std::string>& out) {
  for (const auto& [key, value] : entries) {
    auto n = ParseNumber(key);
    // When two keys give the same number, such as 7 and 07, the first one stays.
    if (n) out.try_emplace(*n, UnescapeText(value));
  }
}

SkinItem ReadItem(const IniFile::Entries& entries) {
  SkinItem item;
  for (const auto& [key, value] : entries) {
    std::string k = ToLower(key);
    if (k == "rect") {
      item.placement = ParseRect(value);
    } else if (k.size() == 6 && k.starts_with("image")) {
      // For "image5" this gives 5; a character that is not a digit from 1 to 9 falls outside the
      // range tested next.
      int state = k[5] - '0';
      if (state >= 1 && state <= kMaxImageState) item.images[state] = ParseRect(value);
    } else if (k == "font") {
      item.font = ParseFont(value);
    } else if (k == "colors") {
      auto parts = SplitCommas(value);
      if (parts.size() == 2) {
        auto first = ParseColor(parts[0]), second = ParseColor(parts[1]);
        // Both colours must parse, or neither is taken.
        if (first && second) item.colors = std::pair{*first, *second};
      }
    } else if (k == "align") {
      if (auto a = ParseAlign(value)) item.align = *a;
    }
  }
  return item;
}

}  // namespace

// The comparison of ptr with end rejects trailing characters such as "5px". A minus sign is
// accepted, a plus sign is not, and a value too large for int gives nullopt.
std::optional<int> ParseNumber(std::string_view text) {
  text = Trim(text);
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

std::optional<QRect> ParseRect(std::string_view text) {
  auto parts = SplitCommas(text);
  if (parts.size() != 4) return std::nullopt;
  int v[4];
  for (int i = 0; i < 4; ++i) {
    auto n = ParseNumber(parts[i]);
    // The limit also keeps the width and height subtractions below from overflowing.
    if (!n || *n < -100000 || *n > 100000) return std::nullopt;
    v[i] = *n;
  }
  if (v[2] < v[0] || v[3] < v[1]) return std::nullopt;
  // Right and bottom are exclusive: "10,20,30,50" becomes a rectangle 20 wide and 30 high. Equal
  // edges are allowed and give a size of zero.
  return QRect(v[0], v[1], v[2] - v[0], v[3] - v[1]);
}

// Adds width and height instead of calling right() and bottom(), which QRect reports one less, so
// that ParseRect reads back the same rectangle.
std::string FormatRect(const QRect& r) {
  return std::to_string(r.left()) + "," + std::to_string(r.top()) + "," +
         std::to_string(r.left() + r.width()) + "," + std::to_string(r.top() + r.height());
}

// The two forms list their channels in opposite order: "#FF8000" and "0x0080FF" both give
// 0x0080FF, with red in the low byte.
std::optional<ColorRef> ParseColor(std::string_view text) {
  text = Trim(text);
  auto hex = [](std::string_view digits) -> std::optional<unsigned> {
    if (digits.size() != 6) return std::nullopt;
    unsigned value = 0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (ec != std::errc() || ptr != digits.data() + digits.size()) return std::nullopt;
    return value;
  };
  if (text.starts_with("#")) {
    auto rgb = hex(text.substr(1));
    if (!rgb) return std::nullopt;
    return MakeColorRef((*rgb >> 16) & 0xFF, (*rgb >> 8) & 0xFF, *rgb & 0xFF);
  }
  if (text.starts_with("0x") || text.starts_with("0X")) {
    auto bgr = hex(text.substr(2));
    if (!bgr) return std::nullopt;
    return static_cast<ColorRef>(*bgr);
  }
  return std::nullopt;
}

std::string FormatColor(ColorRef color) {
  // Exactly "#", six digits and the terminating zero.
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", color & 0xFF, (color >> 8) & 0xFF,
                (color >> 16) & 0xFF);
  return text;
}

// Face and height are required; weight and italic may be left out and then keep the LogFont
// defaults. One bad part rejects the whole font.
std::optional<LogFont> ParseFont(std::string_view text) {
  auto parts = SplitCommas(text);
  if (parts.size() < 2 || parts.size() > 4 || parts[0].empty() || parts[0].size() > 31)
    return std::nullopt;
  LogFont font;
  font.faceName = std::string(parts[0]);
  auto height = ParseNumber(parts[1]);
  if (!height || *height < 0 || *height > 500) return std::nullopt;
  font.height = *height;
  if (parts.size() > 2) {
    auto weight = ParseNumber(parts[2]);
    if (!weight || *weight < 0 || *weight > 1000) return std::nullopt;
    font.weight = *weight;
  }
  if (parts.size() > 3) {
    auto italic = ParseNumber(parts[3]);
    if (!italic) return std::nullopt;
    font.italic = *italic != 0;
  }
  return font;
}

std::optional<TextAlign> ParseAlign(std::string_view text) {
  std::string a = ToLower(Trim(text));
  if (a == "left") return TextAlign::Left;
  if (a == "center" || a == "centre") return TextAlign::Center;
  if (a == "right") return TextAlign::Right;
  return std::nullopt;
}

std::string UnescapeText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept. An unknown escape further
    // down keeps both of its characters.
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    char next = text[++i];
    if (next == 'n') out += '\n';
    else if (next == 't') out += '\t';
    else if (next == 's') out += ' ';  // keeps blanks at either end of a text
    else if (next == '\\') out += '\\';
    else { out += '\\'; out += next; }
  }
  return out;
}

SkinData ReadSkinData(const win::IniFile& ini) {
  SkinData data;
  data.bitmapName = ini.Find("Skin", "Bitmap").value_or("");
  for (const std::string& name : ini.SectionNames()) {
    // Item7 and Item07 are different sections with the same number; try_emplace keeps the one
    // listed first.
    if (auto n = ItemNumber(name)) data.items.try_emplace(*n, ReadItem(ini.Section(name)));
  }
  ReadNumbered(ini.Section("Text"), data.texts);
  ReadNumbered(ini.Section("Message"), data.messages);
  return data;
}

}  // namespace facekit
