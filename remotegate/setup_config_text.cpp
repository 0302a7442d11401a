/*
 * Edits and compares settings texts as parsed lines, keeping no state between calls. Blanking and
 * merging are two halves of one round trip: the copy handed out has empty secrets, and an empty
 * secret coming back means "unchanged" and is filled from the installed text. Both touch only the
 * System section and change no value in a text without one.
 */
#include "remotegate/setup_config_text.h"

#include <algorithm>
#include <map>

#include "common/config/protected_text.h"
#include "common/scramble.h"
#include "common/system_scramble_key.h"
#include "platform/win/ini_document.h"
#include "platform/win/text_case.h"

namespace rgate {
namespace {

constexpr const char* kSystemSection = "System";
constexpr const char* kSecretKeys[] = {"Set1", "Set2", "RasPwd", "LOGPW"};

bool IsSecret(std::string_view key) {
  return std::any_of(std::begin(kSecretKeys), std::end(kSecretKeys),
                     [&](const char* k) { return win::EqualNoCase(key, k); });
}

// Value and raw text are set together so that they cannot disagree; spacing around the "=" in the
// old line is not carried over.
void SetValue(win::IniLine& line, const std::string& value) {
  line.value = value;
  line.text = line.name + "=" + value;
}

// "[Section] Key" -> value of every entry (the first of a key holds).
std::vector<std::pair<std::string, std::string>> Entries(std::string_view text,
                                                         std::map<std::string, size_t>* index) {
  const win::IniDocument doc = win::IniDocument::Parse(text);
  std::vector<std::pair<std::string, std::string>> entries;
  std::string section;
  for (const win::IniLine& line : doc.lines) {
    if (line.kind == win::IniLine::kSection) section = line.name;
    if (line.kind != win::IniLine::kEntry) continue;
    const std::string name = "[" + section + "] " + line.name;
    // A repeated key fails to emplace and adds no entry, which keeps the stored positions in step
    // with the vector. The index is lower-case for matching, while the entry keeps its spelling.
    if (index->emplace(win::ToLower(name), entries.size()).second) entries.emplace_back(name, line.value);
  }
  return entries;
}

}  // namespace

std::string BlankSecrets(std::string_view text) {
  win::IniDocument doc = win::IniDocument::Parse(text);
  const size_t header = doc.FindSection(kSystemSection);
  if (header == win::IniDocument::npos) return doc.Text();
  // The scan does not stop at a match, so a repeated secret is blanked at each occurrence.
  for (size_t i = header + 1; i < doc.SectionEnd(header); ++i)
    if (doc.lines[i].kind == win::IniLine::kEntry && IsSecret(doc.lines[i].name))
      SetValue(doc.lines[i], "");
  return doc.Text();
}

std::optional<std::string> MergeSecrets(std::string_view upload, std::string_view installed) {
  win::IniDocument doc = win::IniDocument::Parse(upload);
  const win::IniDocument old = win::IniDocument::Parse(installed);
  const size_t header = doc.FindSection(kSystemSection);
  if (header == win::IniDocument::npos) return doc.Text();
  for (const char* key : kSecretKeys) {
    const win::IniLine* kept = old.FindEntry(kSystemSection, key);
    // The first entry of the key holds its value.
    win::IniLine* line = nullptr;
    for (size_t i = header + 1; i < doc.SectionEnd(header) && !line; ++i)
      if (doc.lines[i].kind == win::IniLine::kEntry && win::EqualNoCase(doc.lines[i].name, key))
        line = &doc.lines[i];
    if (line && !line->value.empty()) {
      // A value already in the protected form stays as it is, so that it is not protected twice.
      if (dvr::config::IsProtectedForm(line->value)) continue;
      // The e-mail account's values come from the settings tools scrambled,
      // as they are written unprotected; the passwords in clear.
      const bool mail = win::EqualNoCase(key, "Set1") || win::EqualNoCase(key, "Set2");
      const std::string protectedValue = dvr::config::ProtectText(
          mail ? dvr::UnscrambleText(dvr::SystemScrambleKey(), line->value) : line->value);
      // One failure gives up the whole merge, so no text with an unprotected secret is returned in
      // its place.
      if (protectedValue.empty()) return std::nullopt;
      SetValue(*line, protectedValue);
    } else if (kept && !kept->value.empty()) {
      if (line) {
        SetValue(*line, kept->value);
      } else {
        win::IniLine added = win::ParseIniLine(std::string(key) + "=" + kept->value);
        // Inserting just after the header keeps the line inside System and leaves `header` valid.
        // It shifts the lines below, so each key is searched for afresh.
        doc.lines.insert(doc.lines.begin() + static_cast<std::ptrdiff_t>(header) + 1, added);
      }
    }
  }
  return doc.Text();
}

bool IsSettingsText(std::string_view text) {
  const bool clean = std::none_of(text.begin(), text.end(), [](char c) {
    // The cast makes bytes from 0x80 up compare as 128 to 255, so non-ASCII text passes; as
    // negative chars they would count as control bytes.
    const auto u = static_cast<unsigned char>(c);
    return (u < 0x20 && c != '\t' && c != '\r' && c != '\n') || u == 0x7F;
  });
  return clean &&
         win::IniDocument::Parse(text).FindSection(kSystemSection) != win::IniDocument::npos;
}

// Within one section, going from A=1, B=2 to B=3, C=4 yields B, C, A.
std::vector<std::string> ChangedKeys(std::string_view before, std::string_view after) {
  std::map<std::string, size_t> oldIndex, newIndex;
  const auto oldEntries = Entries(before, &oldIndex);
  const auto newEntries = Entries(after, &newIndex);
  std::vector<std::string> changed;
  for (const auto& [name, value] : newEntries) {
    const auto found = oldIndex.find(win::ToLower(name));
    if (found == oldIndex.end() || oldEntries[found->second].second != value)
      changed.push_back(name);
  }
  for (const auto& [name, value] : oldEntries)
    if (!newIndex.count(win::ToLower(name))) changed.push_back(name);
  return changed;
}

}  // namespace rgate
