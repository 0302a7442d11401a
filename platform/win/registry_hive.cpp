/*
 * Holds a hive as a sorted map from case-folded path to key data, and converts it to and from
 * text. Parse goes line by line: a header is unescaped, normalised and passed to Create, and the
 * value lines after it go through ParseValueLine to SetValue on that key. Format walks the map and
 * writes the same forms with EscapeKeyPath, AppendQuoted and AppendData, so a change to a writer
 * needs the matching change in its reader. Removing a subtree and listing subkeys both depend on
 * the sort order of the folded paths.
 */
#include "platform/win/registry_hive.h"

#include <algorithm>
#include <cstdio>

#include "platform/win/text_case.h"

namespace win {

namespace {

constexpr size_t kMaxKeyNameLength = 255;
constexpr char kHex[] = "0123456789abcdef";

// Escaping these bytes keeps each header and value on a single line. Parse splits at newlines
// before it looks at quotes, so a raw newline in a name would cut the entry in two.
bool NeedsEscape(unsigned char c) { return c < 0x20 || c >= 0x7f; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<uint8_t> HexByte(std::string_view two) {
  // The size check catches a pair cut short by the end of the text, where the callers' substr
  // returns fewer than two characters.
  if (two.size() != 2) return std::nullopt;
  const int hi = HexDigit(two[0]), lo = HexDigit(two[1]);
  if (hi < 0 || lo < 0) return std::nullopt;
  return static_cast<uint8_t>(hi * 16 + lo);
}

void AppendHexByte(std::string& out, unsigned char c) {
  out += kHex[c >> 4];
  out += kHex[c & 15];
}

// --- key names: %HH -------------------------------------------------------

std::string EscapeKeyPath(std::string_view path) {
  std::string out;
  for (unsigned char c : path) {
    // '%' must be escaped as well: a key named "50%41" written as it is would read back as "50A".
    if (NeedsEscape(c) || c == '%') {
      out += '%';
      AppendHexByte(out, c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::optional<std::string> UnescapeKeyPath(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // When '%' is the last character, i + 1 equals the size; substr then returns an empty view and
    // HexByte refuses it.
    const auto byte = HexByte(text.substr(i + 1, 2));
    if (!byte) return std::nullopt;
    out += static_cast<char>(*byte);
    // Stops on the second digit; the loop's ++i steps past it.
    i += 2;
  }
  return out;
}

// --- quoted strings: C-like escapes ----------------------------------------

void AppendQuoted(std::string& out, std::string_view bytes) {
  out += '"';
  for (unsigned char c : bytes) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (NeedsEscape(c)) {
          // The reader takes exactly two digits after \x, so byte 01 followed by the letter 'a' is
          // written \x01a and reads back unchanged.
          out += "\\x";
          AppendHexByte(out, c);
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

// Reads a quoted string at the front of `text` and removes it from `text`.
std::optional<std::string> TakeQuoted(std::string_view& text) {
  if (text.empty() || text[0] != '"') return std::nullopt;
  std::string out;
  size_t i = 1;
  for (; i < text.size() && text[i] != '"'; ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    // Steps onto the character after the backslash, so an escaped quote does not end the loop. A
    // backslash at the very end has nothing to escape and the string is refused.
    if (++i == text.size()) return std::nullopt;
    switch (text[i]) {
      case '\\': out += '\\'; break;
      case '"': out += '"'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'x': {
        const auto byte = HexByte(text.substr(i + 1, 2));
        if (!byte) return std::nullopt;
        out += static_cast<char>(*byte);
        i += 2;
        break;
      }
      default: return std::nullopt;
    }
  }
  if (i == text.size()) return std::nullopt;  // no closing quote
  text.remove_prefix(i + 1);
  return out;
}

// --- value data ------------------------------------------------------------

void AppendData(std::string& out, const RegValue& value) {
  const auto& d = value.data;
  if (value.type == REG_SZ) {
    AppendQuoted(out, std::string_view(reinterpret_cast<const char*>(d.data()), d.size()));
    return;
  }
  // The dword form can hold exactly four bytes. A REG_DWORD of another length falls through to the
  // typed hex form and keeps its bytes: 01 02 is written hex(4):01,02.
  if (value.type == REG_DWORD && d.size() == 4) {
    char text[16];
    std::snprintf(text, sizeof text, "dword:%08x",
                  static_cast<unsigned>(d[0] | d[1] << 8 | d[2] << 16 | uint32_t{d[3]} << 24));
    out += text;
    return;
  }
  if (value.type == REG_BINARY) {
    out += "hex:";
  } else {
    // The longest prefix is "hex(", eight digits and "):", 15 bytes with the terminator.
    char text[24];
    std::snprintf(text, sizeof text, "hex(%x):", static_cast<unsigned>(value.type));
    out += text;
  }
  for (size_t i = 0; i < d.size(); ++i) {
    if (i) out += ',';
    AppendHexByte(out, d[i]);
  }
}

std::optional<std::vector<uint8_t>> ParseHexList(std::string_view text) {
  std::vector<uint8_t> out;
  // A value without data is valid; AppendData writes it as a bare "hex:" or "hex(n):".
  if (text.empty()) return out;
  while (true) {
    const auto byte = HexByte(text.substr(0, 2));
    if (!byte) return std::nullopt;
    out.push_back(*byte);
    text.remove_prefix(2);
    if (text.empty()) return out;
    if (text[0] != ',') return std::nullopt;
    // After a comma the loop demands another pair, so "01," is refused.
    text.remove_prefix(1);
  }
}

std::optional<RegValue> ParseData(std::string_view text) {
  if (!text.empty() && text[0] == '"') {
    auto s = TakeQuoted(text);
    // Text after the closing quote makes the whole value invalid.
    if (!s || !text.empty()) return std::nullopt;
    return RegValue{REG_SZ, std::vector<uint8_t>(s->begin(), s->end())};
  }
  if (text.starts_with("dword:")) {
    text.remove_prefix(6);
    if (text.size() != 8) return std::nullopt;
    uint32_t v = 0;
    for (char c : text) {
      const int digit = HexDigit(c);
      if (digit < 0) return std::nullopt;
      v = v << 4 | static_cast<uint32_t>(digit);
    }
    // The digits are written highest first but the data is stored lowest byte first: "00000003"
    // becomes 03 00 00 00.
    return RegValue{REG_DWORD, {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                                static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)}};
  }
  uint32_t type = REG_BINARY;
  if (text.starts_with("hex(")) {
    const size_t close = text.find("):");
    // The digits start at index 4, so close == 4 means there are none, and close == 12 means
    // eight, the most that fit in 32 bits. "hex(7):61" has close == 5 and gives type 7.
    if (close == std::string_view::npos || close == 4 || close > 12) return std::nullopt;
    type = 0;
    for (char c : text.substr(4, close - 4)) {
      const int digit = HexDigit(c);
      if (digit < 0) return std::nullopt;
      type = type << 4 | static_cast<uint32_t>(digit);
    }
    text.remove_prefix(close + 2);
  } else if (text.starts_with("hex:")) {
    text.remove_prefix(4);
  } else {
    return std::nullopt;
  }
  auto bytes = ParseHexList(text);
  if (!bytes) return std::nullopt;
  return RegValue{type, std::move(*bytes)};
}

// `"name"=data` or `@=data`.
std::optional<RegNamedValue> ParseValueLine(std::string_view line) {
  RegNamedValue result;
  if (line.starts_with("@")) {
    line.remove_prefix(1);
  } else {
    // The name is taken as a quoted string before '=' is looked for, so a name may itself contain
    // '='.
    auto name = TakeQuoted(line);
    if (!name) return std::nullopt;
    result.name = std::move(*name);
  }
  if (line.empty() || line[0] != '=') return std::nullopt;
  auto value = ParseData(line.substr(1));
  if (!value) return std::nullopt;
  result.value = std::move(*value);
  return result;
}

}  // namespace

std::optional<std::string> NormalizeKeyPath(std::string_view path) {
  std::string out;
  while (!path.empty()) {
    // The last component has no separator after it; min turns npos into the length of what is
    // left.
    const size_t cut = std::min(path.find('\\'), path.size());
    const std::string_view part = path.substr(0, cut);
    if (part.size() > kMaxKeyNameLength) return std::nullopt;
    if (!part.empty()) {
      if (!out.empty()) out += '\\';
      out += part;
    }
    path.remove_prefix(std::min(cut + 1, path.size()));
  }
  return out;
}

// The root is present from the start and Remove refuses it, so Find("") succeeds on any hive built
// this way.
RegHive::RegHive() { keys_.emplace("", RegKeyData{}); }

const RegKeyData* RegHive::Find(std::string_view path) const {
  const auto it = keys_.find(ToLower(path));
  return it == keys_.end() ? nullptr : &it->second;
}

RegKeyData* RegHive::Find(std::string_view path) {
  const auto it = keys_.find(ToLower(path));
  return it == keys_.end() ? nullptr : &it->second;
}

// Parents are created first by recursion: "A\B\C" asks for "A\B", which asks for "A". The flag
// speaks for the key itself, not for its parents. An existing key keeps its first spelling. The
// pointer stays valid while other keys are added, because map nodes do not move.
std::pair<RegKeyData*, bool> RegHive::Create(std::string_view path) {
  if (RegKeyData* existing = Find(path)) return {existing, false};
  const size_t cut = path.rfind('\\');
  if (cut != std::string_view::npos) Create(path.substr(0, cut));
  auto [it, inserted] = keys_.emplace(ToLower(path), RegKeyData{std::string(path), {}});
  return {&it->second, inserted};
}

bool RegHive::Remove(std::string_view path) {
  if (path.empty()) return false;
  const std::string folded = ToLower(path);
  if (keys_.erase(folded) == 0) return false;
  // The descendants are the contiguous run of paths that start with "key\".
  const std::string prefix = folded + '\\';
  // The key is erased apart from its descendants because siblings can sort between them: "a-b"
  // comes after "a" but before "a\x". Starting at "a\" leaves such siblings alone.
  auto last = keys_.lower_bound(prefix);
  const auto first = last;
  while (last != keys_.end() && last->first.starts_with(prefix)) ++last;
  keys_.erase(first, last);
  return true;
}

std::vector<std::string> RegHive::SubKeyNames(std::string_view path) const {
  const std::string folded = ToLower(path);
  // Normalised paths have no leading separator, so for the root the prefix must be empty, which
  // matches every path.
  const std::string prefix = folded.empty() ? std::string() : folded + '\\';
  std::vector<std::string> names;
  for (auto it = keys_.lower_bound(prefix); it != keys_.end() && it->first.starts_with(prefix);
       ++it) {
    const std::string_view rest = std::string_view(it->first).substr(prefix.size());
    // An empty rest is the root itself, and a separator in the rest marks a deeper key. With "a\b"
    // and "a\b\c" stored, listing "a" gives just "b".
    if (rest.empty() || rest.find('\\') != std::string_view::npos) continue;
    // Takes the name in its original spelling from the end of the stored path. This needs ToLower
    // to keep the byte length.
    names.push_back(it->second.path.substr(it->second.path.size() - rest.size()));
  }
  return names;
}

RegHive RegHive::Parse(std::string_view text) {
  RegHive hive;
  RegKeyData* current = nullptr;  // values before the first header are dropped
  while (!text.empty()) {
    const size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      // Forget the previous key before checking the header. Otherwise the values below a bad
      // header would be added to the key above it.
      current = nullptr;
      if (!line.ends_with(']')) continue;
      const auto raw = UnescapeKeyPath(line.substr(1, line.size() - 2));
      const auto path = raw ? NormalizeKeyPath(*raw) : std::nullopt;
      // A header repeated in any case continues the same key.
      if (path) current = hive.Create(*path).first;
      continue;
    }
    if (!current) continue;
    // When a name occurs twice under one key, the later line wins.
    if (auto value = ParseValueLine(line)) SetValue(*current, value->name, std::move(value->value));
  }
  return hive;
}

// `title` must be a single line, since only its start is marked as a comment.
std::string RegHive::Format(std::string_view title) const {
  std::string out = "; ";
  out += title;
  out += "\n";
  for (const auto& [folded, key] : keys_) {
    // An empty root needs no header because Parse creates the root anyway. Other keys are written
    // even without values, or they would be gone after the next load.
    if (folded.empty() && key.values.empty()) continue;
    out += "\n[" + EscapeKeyPath(key.path) + "]\n";
    for (const auto& v : key.values) {
      if (v.name.empty()) {
        out += '@';
      } else {
        AppendQuoted(out, v.name);
      }
      out += '=';
      AppendData(out, v.value);
      out += '\n';
    }
  }
  return out;
}

// The pointer refers into key.values, so adding or removing a value can invalidate it.
const RegValue* FindValue(const RegKeyData& key, std::string_view name) {
  for (const auto& v : key.values) {
    if (EqualNoCase(v.name, name)) return &v.value;
  }
  return nullptr;
}

void SetValue(RegKeyData& key, std::string_view name, RegValue value) {
  for (auto& v : key.values) {
    if (EqualNoCase(v.name, name)) {
      // Replaces type and data but keeps the name's first spelling and its place in the list.
      v.value = std::move(value);
      return;
    }
  }
  key.values.push_back({std::string(name), std::move(value)});
}

bool RemoveValue(RegKeyData& key, std::string_view name) {
  const auto it = std::find_if(key.values.begin(), key.values.end(),
                               [&](const RegNamedValue& v) { return EqualNoCase(v.name, name); });
  if (it == key.values.end()) return false;
  key.values.erase(it);
  return true;
}

}  // namespace win
