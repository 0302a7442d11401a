/*
 * Decides whether a set of ticked entries may be burned into a given CD folder, and words the
 * refusal. CheckWrite goes from the cheap tests to the file system and stops at the first failure.
 * The helpers hand up CheckName's code, and CheckWrite turns the same code into a file or a folder
 * result depending on which helper returned it. No state is kept, so a result describes the source
 * folders only as they were during the call.
 */
#include "platform/disc/write_check.h"

#include "platform/disc/burn_names.h"
#include "platform/disc/entry_size.h"

namespace disc {
namespace {

namespace fs = std::filesystem;

int CheckEntries(const std::vector<std::string>& ticked) {
  for (const std::string& path : ticked) {
    int r = CheckName(EntryName(path));
    // The entry's own name comes first, then everything below it. The path is converted because
    // the folder walk needs a native one.
    if (r == 0 && IsFolder(path)) r = CheckFolderNames(NativeEntryPath(path));
    if (r < 0) return r;
  }
  return 0;
}

int CheckComponents(const std::vector<std::string>& components) {
  for (const std::string& component : components) {
    int r = CheckName(component);
    // CheckName accepts a leading dot, so it is refused here. Testing for empty first keeps
    // front() off an empty string.
    if (r == 0 && !component.empty() && component.front() == '.') r = kNameInvalid;
    if (r < 0) return r;
  }
  return 0;
}

}  // namespace

int CheckFolderNames(const fs::path& folder) {
  std::error_code ec;
  // The error_code forms do not throw: a folder that cannot be opened ends the loop at once and
  // counts as passed. The iteration order is unspecified, so with several bad names any of them
  // may decide the result.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    int r = CheckName(name);
    if (r == 0 && it->is_directory(ec)) r = CheckFolderNames(it->path());
    if (r != 0) return r;
  }
  return 0;
}

WriteCheck CheckWrite(uint64_t freeBytes, uint64_t total, const std::vector<std::string>& ticked,
                      std::string_view cdFolder) {
  // Equality is refused too: 100 bytes free for a total of 100 is not enough.
  if (freeBytes <= total) return WriteCheck::kNotEnoughSpace;
  if (ticked.empty()) return WriteCheck::kNothingTicked;
  switch (CheckEntries(ticked)) {
    case kNameTooLong:
      return WriteCheck::kFileNameTooLong;
    case kNameInvalid:
      return WriteCheck::kFileNameInvalid;
    default:
      break;
  }
  const auto components = SplitFolderPath(cdFolder);
  // A missing list means too many components and is treated as an invalid name.
  const int r = components ? CheckComponents(*components) : kNameInvalid;
  // The text is searched as well because CheckComponents stops at its first failure: a long first
  // component would otherwise hide a doubled backslash behind it.
  if (cdFolder.find("\\\\") != std::string_view::npos || r == kNameInvalid)
    return WriteCheck::kFolderNameInvalid;
  if (r == kNameTooLong) return WriteCheck::kFolderNameTooLong;
  return WriteCheck::kReady;
}

std::string_view WriteCheckMessage(WriteCheck check) {
  switch (check) {
    case WriteCheck::kNotEnoughSpace:
      return "it is not enough for burning data";
    case WriteCheck::kFileNameTooLong:
      return "The filename is too long,Please correct it within 32 character.";
    case WriteCheck::kFileNameInvalid:
      return "some filename include invalid character (ex: !\\;*?/<>|\"),Please correct it.";
    case WriteCheck::kFolderNameInvalid:
      return "some folder name include invalid character (ex:!\\;*?/<>|\"),Please correct it.";
    case WriteCheck::kFolderNameTooLong:
      return "The folder is too long,Please correct it within 32 character.";
    default:
      return {};
  }
}

}  // namespace disc
