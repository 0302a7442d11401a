#pragma once
// Private-profile (INI) files with the semantics of the Windows functions:
// section and key names match without regard to case, values are trimmed of
// blanks and of one pair of surrounding quotes, missing files/sections/keys
// give the default, and a write changes only the line it concerns, keeping the
// rest of the file byte for byte. Writes are atomic (temporary file + rename)
// and serialised between processes with a file lock. The file name is a
// native path; callers holding a Windows-style name use win::ToNativePath.
// A file that another user could have written (win::TrustFile) is refused:
// it reads as missing and is not written. New files are owner-only.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace win {

using ProfileEntries = std::vector<std::pair<std::string, std::string>>;

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue,
                                    const std::filesystem::path& file);

// A leading decimal number (blanks and a sign allowed before it): "12abc" is
// 12, "abc" is 0; a missing key or an empty value gives the default.
int GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue,
                         const std::filesystem::path& file);

// Every key=value line of a section, in file order; empty when missing.
ProfileEntries GetPrivateProfileSection(std::string_view section,
                                        const std::filesystem::path& file);

// The section names in file order.
std::vector<std::string> GetPrivateProfileSectionNames(const std::filesystem::path& file);

// Sets key=value in the section, creating the file and the section when
// missing. A value of std::nullopt deletes the key. Returns false when the
// file cannot be written.
bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::optional<std::string_view> value,
                               const std::filesystem::path& file);
bool WritePrivateProfileInt(std::string_view section, std::string_view key, int value,
                            const std::filesystem::path& file);

// Removes a whole section; true when the file no longer holds it.
bool DeletePrivateProfileSection(std::string_view section, const std::filesystem::path& file);

}  // namespace win
