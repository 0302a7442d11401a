#pragma once
// The name rules of a disc: the burn dialog's check of entry and CD-folder
// names, the staging check (which allows the colon), the split of the
// CD-folder text into its components and the name of an entry path.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace disc {

inline constexpr int kNameTooLong = -1;
inline constexpr int kNameInvalid = -2;
// The longest name a disc element may have.
inline constexpr size_t kMaxNameLength = 31;
// The most components a CD-folder text may have.
inline constexpr size_t kMaxFolderComponents = 50;

// The dialog's check: -1 longer than 31 characters, -2 holding one of
// : ! \ ; ' / * ? < > | ", else 0 (also for an empty name).
int CheckName(std::string_view name);
// The staging check: the same without the colon.
int CheckStorageName(std::string_view name);

// The components of the CD-folder text: a component ends at a backslash that
// is neither the first character nor follows another backslash; a leading
// backslash stays part of the first component, a trailing one adds none, an
// empty text has none. Nullopt when there would be more than 50.
std::optional<std::vector<std::string>> SplitFolderPath(std::string_view text);

// One leading and one trailing backslash dropped.
std::string_view TrimFolderPath(std::string_view text);

// The part of an entry's path after its last separator (a backslash, or the
// slash of a native path), and the part before it.
std::string_view EntryName(std::string_view path);
std::string_view EntryFolder(std::string_view path);

}  // namespace disc
