#pragma once
// halvane.dat, the settings file of the whole suite, and the readers every
// program uses on it: integers, low bytes, strings cut to their field, and the
// comma-separated integer lists, each with the rules the recorder applies.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace dvr::config {

inline constexpr std::string_view kConfigFileName = "halvane.dat";

// halvane.dat in the Windows directory of the system folder.
std::filesystem::path ConfigFilePath();

// Reads up to out.size() comma-separated decimal integers; blanks around
// items are skipped ("1, 2" and "1,2" alike). Reading stops at the first
// malformed item; slots without a value keep their content. Returns how many
// slots were filled.
int ScanIntList(std::string_view text, std::span<int32_t> out);

// The integers as "1,2,3" (no blanks).
std::string JoinIntList(std::span<const int32_t> values);

// Copies text into a zero-terminated field, cut to the field size less one;
// the rest of the field is cleared.
void CopyField(std::span<char> field, std::string_view text);

// Gives the file owner-only permissions (it may hold account secrets).
void RestrictToOwner(const std::filesystem::path& file);

class ConfigFile {
 public:
  explicit ConfigFile(std::filesystem::path path = ConfigFilePath());

  const std::filesystem::path& path() const { return path_; }

  int Int(std::string_view section, std::string_view key, int defaultValue) const;
  // The integer reduced to its lowest 8 bits.
  uint8_t Byte(std::string_view section, std::string_view key, int defaultValue) const;
  std::string String(std::string_view section, std::string_view key,
                     std::string_view defaultValue = {}) const;
  // The string cut into a fixed field (cleared first).
  void StringInto(std::span<char> field, std::string_view section, std::string_view key,
                  std::string_view defaultValue = {}) const;
  // The key's list into `out` (see ScanIntList); an empty value fills nothing.
  int List(std::string_view section, std::string_view key, std::string_view defaultValue,
           std::span<int32_t> out) const;

  // Writes that keep every other line of the file; the file is then made
  // owner-only. False when the file cannot be written.
  bool WriteInt(std::string_view section, std::string_view key, int value) const;
  bool WriteString(std::string_view section, std::string_view key, std::string_view value) const;

 private:
  std::filesystem::path path_;
};

// "%s%d": a numbered section or key name, e.g. Indexed("Camera", 1).
std::string Indexed(std::string_view prefix, int number);

}  // namespace dvr::config
