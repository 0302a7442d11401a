#pragma once
// An INI file read once and looked up many times, with the reading rules of
// the private-profile functions (platform/win/ini_document.h). The profile
// functions read through it; so do the skin files and any other reader that
// asks one file for many keys.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/ini_document.h"

namespace win {

class IniFile {
 public:
  using Entries = IniEntries;

  // False when the file cannot be read (missing, unreadable, a folder);
  // the object is then empty.
  bool Load(const std::filesystem::path& file);
  void Parse(std::string_view content);

  std::optional<std::string> Find(std::string_view section, std::string_view key) const;
  // Every entry of the section in file order (duplicate keys included);
  // empty when missing.
  Entries Section(std::string_view section) const;
  // Every section header's name in file order, as spelled there.
  std::vector<std::string> SectionNames() const;

 private:
  IniDocument doc_;
};

}  // namespace win
