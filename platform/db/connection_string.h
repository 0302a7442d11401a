#pragma once
// Connection strings in the ADO form: "Key=Value;Key=Value". Keys are matched
// without regard to case; a value may be enclosed in double or single quotes
// (the quote doubled inside), which is how a value holding ';' or a quote is
// written. QuoteValue makes such a value, so that a setting can never add or
// change another attribute of the string.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace db {

class ConnectionString {
 public:
  // nullopt for a malformed text (an unclosed quote, a pair without '=').
  static std::optional<ConnectionString> Parse(std::string_view text);

  // The value of the first of `keys` present (later pairs of one key win),
  // or an empty text.
  std::string Get(std::initializer_list<std::string_view> keys) const;
  bool Has(std::string_view key) const;

  const std::vector<std::pair<std::string, std::string>>& pairs() const { return pairs_; }

 private:
  std::vector<std::pair<std::string, std::string>> pairs_;
};

// The value as it may stand in a connection string: unchanged when it is
// plain, else in double quotes with every double quote doubled.
std::string QuoteValue(std::string_view value);

}  // namespace db
