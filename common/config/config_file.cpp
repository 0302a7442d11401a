/*
 * Reads and writes single settings of a profile-style file and converts between text, integers and
 * fixed character fields. ConfigFile holds just the path and passes each access to the platform's
 * profile functions, so no content is cached here. The typed readers build on Int and String, and
 * WriteInt on WriteString, which tightens the file's permissions after a successful write. The
 * free functions do the parsing and copying and can be used without a file.
 */
#include "common/config/config_file.h"

#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <limits>

#include "platform/win/paths.h"
#include "platform/win/profile.h"

namespace dvr::config {

std::filesystem::path ConfigFilePath() { return win::WindowsDirectory() / kConfigFileName; }

namespace {

// The cast matters: isspace is undefined for negative char values, which bytes above 127 can be.
void SkipBlanks(std::string_view text, size_t& pos) {
  while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
}

// One decimal integer with an optional sign; saturates at the int32 range.
bool ScanInt(std::string_view text, size_t& pos, int32_t& value) {
  SkipBlanks(text, pos);
  // Works on a copy of the position, so a lone sign or a non-digit leaves pos at the start of the
  // item.
  size_t p = pos;
  bool negative = false;
  if (p < text.size() && (text[p] == '-' || text[p] == '+')) negative = text[p++] == '-';
  if (p >= text.size() || !std::isdigit(static_cast<unsigned char>(text[p]))) return false;
  int64_t v = 0;
  while (p < text.size() && std::isdigit(static_cast<unsigned char>(text[p]))) {
    // Growth stops once v has passed the int32 range, so int64 cannot overflow however many digits
    // follow; the rest are still consumed. "99999999999" stops at 9999999999 and is then clamped
    // to 2147483647.
    if (v <= std::numeric_limits<int32_t>::max()) v = v * 10 + (text[p] - '0');
    ++p;
  }
  if (negative) v = -v;
  if (v > std::numeric_limits<int32_t>::max()) v = std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) v = std::numeric_limits<int32_t>::min();
  value = static_cast<int32_t>(v);
  pos = p;
  return true;
}

}  // namespace

int ScanIntList(std::string_view text, std::span<int32_t> out) {
  size_t pos = 0;
  int count = 0;
  for (auto& slot : out) {
    // A comma is required before every item but the first. "1,,3" gives one value, because the
    // item after the first comma has no digits.
    if (count > 0) {
      SkipBlanks(text, pos);
      if (pos >= text.size() || text[pos] != ',') break;
      ++pos;
    }
    int32_t value;
    if (!ScanInt(text, pos, value)) break;
    slot = value;
    ++count;
  }
  return count;
}

std::string JoinIntList(std::span<const int32_t> values) {
  std::string text;
  for (size_t i = 0; i < values.size(); ++i) text += (i ? "," : "") + std::to_string(values[i]);
  return text;
}

void CopyField(std::span<char> field, std::string_view text) {
  if (field.empty()) return;
  std::memset(field.data(), 0, field.size());
  // Leaves the last byte zero: ten characters into an 8-byte field keep seven. The field is
  // cleared before this copy, so text must not point into it.
  size_t n = std::min(text.size(), field.size() - 1);
  std::memcpy(field.data(), text.data(), n);
}

void RestrictToOwner(const std::filesystem::path& file) {
  ::chmod(file.c_str(), S_IRUSR | S_IWUSR);
}

std::string Indexed(std::string_view prefix, int number) {
  return std::string(prefix) + std::to_string(number);
}

ConfigFile::ConfigFile(std::filesystem::path path) : path_(std::move(path)) {}

int ConfigFile::Int(std::string_view section, std::string_view key, int defaultValue) const {
  return win::GetPrivateProfileInt(section, key, defaultValue, path_);
}

uint8_t ConfigFile::Byte(std::string_view section, std::string_view key, int defaultValue) const {
  // Wraps rather than clamps: 300 becomes 44 and -1 becomes 255.
  return static_cast<uint8_t>(Int(section, key, defaultValue) & 0xFF);
}

std::string ConfigFile::String(std::string_view section, std::string_view key,
                               std::string_view defaultValue) const {
  return win::GetPrivateProfileString(section, key, defaultValue, path_);
}

void ConfigFile::StringInto(std::span<char> field, std::string_view section, std::string_view key,
                            std::string_view defaultValue) const {
  CopyField(field, String(section, key, defaultValue));
}

int ConfigFile::List(std::string_view section, std::string_view key, std::string_view defaultValue,
                     std::span<int32_t> out) const {
  // The default is itself list text and is parsed by the same rules as a stored value.
  return ScanIntList(String(section, key, defaultValue), out);
}

bool ConfigFile::WriteInt(std::string_view section, std::string_view key, int value) const {
  return WriteString(section, key, std::to_string(value));
}

bool ConfigFile::WriteString(std::string_view section, std::string_view key,
                             std::string_view value) const {
  if (!win::WritePrivateProfileString(section, key, value, path_)) return false;
  RestrictToOwner(path_);
  return true;
}

}  // namespace dvr::config
