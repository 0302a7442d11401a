#pragma once
// The checks of the burn dialog's write button, in their order of precedence:
// the free space must exceed the total, something must be ticked, every
// ticked name (and every name inside a ticked folder) must pass CheckName,
// and every CD-folder component must pass it without a leading ".", the text
// holding no two backslashes in a row and no more than 50 components.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace disc {

enum class WriteCheck {
  kReady,
  kNotEnoughSpace,
  kNothingTicked,
  kFileNameTooLong,
  kFileNameInvalid,
  kFolderNameInvalid,
  kFolderNameTooLong,
};

WriteCheck CheckWrite(uint64_t freeBytes, uint64_t total, const std::vector<std::string>& ticked,
                      std::string_view cdFolder);

// The message shown for a refusal; empty for kReady and kNothingTicked.
std::string_view WriteCheckMessage(WriteCheck check);

// The first name below the folder that fails CheckName (its result), 0 when
// all pass or the folder cannot be listed.
int CheckFolderNames(const std::filesystem::path& folder);

}  // namespace disc
