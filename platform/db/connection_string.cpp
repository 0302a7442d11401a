/*
 * Parses connection strings into key and value pairs, looks them up, and quotes values for
 * writing. Parse makes one pass with pos at the start of the next pair and keeps pairs in text
 * order, duplicates included; Get and Has then search that list without regard to case. QuoteValue
 * is the counterpart of the quoted branch in Parse.
 */
#include "platform/db/connection_string.h"

#include <cctype>

#include "platform/win/text_case.h"
#include "platform/win/text_trim.h"

namespace db {
using win::Trim;

std::optional<ConnectionString> ConnectionString::Parse(std::string_view text) {
  ConnectionString result;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t eq = text.find('=', pos);
    size_t semi = text.find(';', pos);
    // A ';' ahead of the next '=' means this stretch holds no pair.
    if (semi != std::string_view::npos && (eq == std::string_view::npos || semi < eq)) {
      // An empty pair (";;") is allowed; anything else without '=' is not.
      if (!Trim(text.substr(pos, semi - pos)).empty()) return std::nullopt;
      pos = semi + 1;
      continue;
    }
    if (eq == std::string_view::npos) {
      if (!Trim(text.substr(pos)).empty()) return std::nullopt;
      break;
    }
    std::string key(Trim(text.substr(pos, eq - pos)));
    if (key.empty()) return std::nullopt;
    pos = eq + 1;
    while (pos < text.size() && text[pos] == ' ') ++pos;
    std::string value;
    if (pos < text.size() && (text[pos] == '"' || text[pos] == '\'')) {
      char quote = text[pos++];
      bool closed = false;
      while (pos < text.size()) {
        // A doubled quote stands for one character and a single one closes the value: "a""b" reads
        // as a"b.
        if (text[pos] == quote) {
          if (pos + 1 < text.size() && text[pos + 1] == quote) {
            value += quote;
            pos += 2;
            continue;
          }
          ++pos;
          closed = true;
          break;
        }
        value += text[pos++];
      }
      if (!closed) return std::nullopt;
      while (pos < text.size() && text[pos] == ' ') ++pos;
      // After the closing quote only spaces may come before ';' or the end.
      if (pos < text.size() && text[pos] != ';') return std::nullopt;
      if (pos < text.size()) ++pos;
    } else {
      // An unquoted value ends only at ';', so "a=b=c" gives key a and value "b=c".
      size_t end = text.find(';', pos);
      if (end == std::string_view::npos) end = text.size();
      value = std::string(Trim(text.substr(pos, end - pos)));
      pos = end < text.size() ? end + 1 : end;
    }
    result.pairs_.emplace_back(std::move(key), std::move(value));
  }
  return result;
}

std::string ConnectionString::Get(std::initializer_list<std::string_view> keys) const {
  for (std::string_view key : keys) {
    // Searched backwards so that the later of two equal keys wins. The order of `keys` outranks
    // the order in the text, and a key present with an empty value ends the search.
    for (auto it = pairs_.rbegin(); it != pairs_.rend(); ++it) {
      if (win::EqualNoCase(it->first, key)) return it->second;
    }
  }
  return {};
}

bool ConnectionString::Has(std::string_view key) const {
  for (const auto& [k, v] : pairs_) {
    if (win::EqualNoCase(k, key)) return true;
  }
  return false;
}

std::string QuoteValue(std::string_view value) {
  // Parse trims unquoted values, so white space at either end needs quotes to survive; an empty
  // value is written as "".
  bool plain = !value.empty() && value.find_first_of(";\"'=") == std::string_view::npos &&
               !std::isspace(static_cast<unsigned char>(value.front())) &&
               !std::isspace(static_cast<unsigned char>(value.back()));
  if (plain) return std::string(value);
  std::string out = "\"";
  for (char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

}  // namespace db
