/*
 * Reads a file into an IniDocument and answers lookups from that copy, so later changes to the
 * file show only after another Load.
 */
#include "platform/win/ini_file.h"

#include "platform/win/file_lock.h"

namespace win {

bool IniFile::Load(const std::filesystem::path& file) {
  const std::optional<std::string> content = ReadWholeFile(file);
  // A failed read parses empty text, so nothing from an earlier Load stays behind.
  Parse(content.value_or(""));
  return content.has_value();
}

void IniFile::Parse(std::string_view content) { doc_ = IniDocument::Parse(content); }

std::optional<std::string> IniFile::Find(std::string_view section, std::string_view key) const {
  const IniLine* entry = doc_.FindEntry(section, key);
  // A key with nothing after its '=' is found and gives an empty string, not nullopt.
  if (!entry) return std::nullopt;
  return entry->value;
}

IniFile::Entries IniFile::Section(std::string_view section) const {
  Entries out;
  size_t header = doc_.FindSection(section);
  if (header == IniDocument::npos) return out;
  for (size_t i = header + 1, end = doc_.SectionEnd(header); i < end; ++i)
    if (doc_.lines[i].kind == IniLine::kEntry)
      out.emplace_back(doc_.lines[i].name, doc_.lines[i].value);
  return out;
}

std::vector<std::string> IniFile::SectionNames() const {
  std::vector<std::string> out;
  // Headers sharing a name are each listed, though Section reads only the first.
  for (const IniLine& line : doc_.lines)
    if (line.kind == IniLine::kSection) out.push_back(line.name);
  return out;
}

}  // namespace win
