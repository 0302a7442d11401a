/*
 * Splits INI text into sections of key/value entries and answers lookups on them. Load passes the
 * whole file to Parse, which empties and refills two members together: the map from lower-case
 * section name to entries, and the list of names in file order. Find gets its entries through
 * Section, so both fold the case of section names in the same way.
 */
#include "platform/facekit/ini_reader.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace facekit {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// The size check keeps a lone quote, which is its own front and back, from counting as a pair.
std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

}  // namespace

std::string ToLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool IniFile::Load(const std::filesystem::path& file) {
  std::error_code ec;
  // A failed load returns before Parse, so entries from an earlier load stay as they were.
  if (!std::filesystem::is_regular_file(file, ec)) return false;
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  Parse(content.str());
  return true;
}

void IniFile::Parse(std::string_view content) {
  sections_.clear();
  order_.clear();
  // A UTF-8 byte-order mark is not part of the first line.
  if (content.substr(0, 3) == "\xEF\xBB\xBF") content.remove_prefix(3);
  // Points into a map node, whose address stays valid while further sections are inserted.
  Entries* current = nullptr;
  while (!content.empty()) {
    size_t end = content.find('\n');
    std::string_view line = Trim(content.substr(0, end));
    content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      size_t close = line.find(']');
      if (close == std::string_view::npos) {
        current = nullptr;  // a broken header: its entries belong to no section
        continue;
      }
      std::string name(Trim(line.substr(1, close - 1)));
      // A repeated header, [A] and later [a], finds the existing section: its entries are appended
      // there and the name is not listed twice.
      auto [it, added] = sections_.try_emplace(ToLower(name));
      if (added) order_.push_back(name);
      current = &it->second;
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string_view::npos || current == nullptr) continue;
    std::string key(Trim(line.substr(0, eq)));
    if (key.empty()) continue;
    // Trimming comes before unquoting, so blanks inside the quotes survive.
    current->emplace_back(std::move(key), std::string(Unquote(Trim(line.substr(eq + 1)))));
  }
}

std::optional<std::string> IniFile::Find(std::string_view section, std::string_view key) const {
  const Entries& entries = Section(section);
  std::string wanted = ToLower(key);
  for (const auto& [name, value] : entries)
    if (ToLower(name) == wanted) return value;
  return std::nullopt;
}

const IniFile::Entries& IniFile::Section(std::string_view section) const {
  static const Entries kNone;
  auto it = sections_.find(ToLower(section));
  return it == sections_.end() ? kNone : it->second;
}

}  // namespace facekit
