#pragma once
// A read-only INI file parsed in one pass: sections and keys match without
// regard to case, values are trimmed of blanks and of one pair of surrounding
// quotes, ";" starts a comment line. Later duplicates of a key do not replace
// the first one (as the Windows profile functions read). Lines that are
// neither a section, an entry nor a comment are skipped.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace facekit {

class IniFile {
 public:
  using Entries = std::vector<std::pair<std::string, std::string>>;

  // False when the file cannot be read (missing, unreadable, a folder).
  bool Load(const std::filesystem::path& file);
  void Parse(std::string_view content);

  std::optional<std::string> Find(std::string_view section, std::string_view key) const;
  // The entries of a section in file order; empty when missing.
  const Entries& Section(std::string_view section) const;
  // Section names in file order, as spelled at their first appearance.
  const std::vector<std::string>& SectionNames() const { return order_; }

 private:
  std::map<std::string, Entries> sections_;  // keyed by lower-case name
  std::vector<std::string> order_;
};

std::string ToLower(std::string_view text);

}  // namespace facekit
