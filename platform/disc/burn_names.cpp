/*
 * Checks disc names and cuts path texts by plain string searches, without touching the file
 * system. Both checks share one routine and differ only in the colon. The trim and entry helpers
 * return views into the caller's text, which must outlive them, while the folder split returns
 * strings of its own.
 */
#include "platform/disc/burn_names.h"

namespace disc {
namespace {

int CheckWith(std::string_view name, std::string_view forbidden) {
  // The length is tested first, so a 32-character name holding a colon gives kNameTooLong, not
  // kNameInvalid.
  if (name.size() > kMaxNameLength) return kNameTooLong;
  return name.find_first_of(forbidden) == std::string_view::npos ? 0 : kNameInvalid;
}

size_t LastSeparator(std::string_view path) { return path.find_last_of("\\/"); }

}  // namespace

int CheckName(std::string_view name) { return CheckWith(name, ":!\\;'/*?<>|\""); }

int CheckStorageName(std::string_view name) { return CheckWith(name, "!\\;'/*?<>|\""); }

std::optional<std::vector<std::string>> SplitFolderPath(std::string_view text) {
  std::vector<std::string> components;
  size_t begin = 0;
  // Starting at 1 keeps a leading backslash: "\A\B" gives "\A" and "B". In "A\\B" the second
  // backslash is skipped here and opens the component "\B".
  for (size_t i = 1; i < text.size(); ++i) {
    if (text[i] != '\\' || text[i - 1] == '\\') continue;
    components.emplace_back(text.substr(begin, i - begin));
    begin = i + 1;
  }
  if (begin < text.size()) components.emplace_back(text.substr(begin));
  if (components.size() > kMaxFolderComponents) return std::nullopt;
  return components;
}

std::string_view TrimFolderPath(std::string_view text) {
  if (!text.empty() && text.back() == '\\') text.remove_suffix(1);
  if (!text.empty() && text.front() == '\\') text.remove_prefix(1);
  return text;
}

std::string_view EntryName(std::string_view path) {
  const size_t at = LastSeparator(path);
  return at == std::string_view::npos ? path : path.substr(at + 1);
}

std::string_view EntryFolder(std::string_view path) {
  const size_t at = LastSeparator(path);
  return at == std::string_view::npos ? std::string_view{} : path.substr(0, at);
}

}  // namespace disc
