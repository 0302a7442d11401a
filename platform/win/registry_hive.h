#pragma once
// One registry hive in memory and its text form.
//
// The text form is close to a .reg export, one value a line:
//   [SOFTWARE\COLLECTOR\COM\1]
//   "DeviceType"=dword:00000003
//   "Name"="Front door\n2nd line"
//   @="the key's default value"
//   "Mask"=hex:01,ff,00
//   "List"=hex(7):61,00,00
// Key names: a byte below 0x20, 0x7f and above, and '%' are written %HH.
// Quoted names and strings: \\ \" \n \r \t, other such bytes \xHH.
// A REG_DWORD of other than 4 bytes, and every type without a form of its
// own, is written hex(type). Lines starting with ';' are comments; a line
// that does not parse is skipped.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace win {

inline constexpr uint32_t REG_NONE = 0;
inline constexpr uint32_t REG_SZ = 1;
inline constexpr uint32_t REG_EXPAND_SZ = 2;
inline constexpr uint32_t REG_BINARY = 3;
inline constexpr uint32_t REG_DWORD = 4;
inline constexpr uint32_t REG_MULTI_SZ = 7;

struct RegValue {
  uint32_t type = REG_NONE;
  std::vector<uint8_t> data;
  bool operator==(const RegValue&) const = default;
};

struct RegNamedValue {
  std::string name;  // "" is the key's default value
  RegValue value;
};

struct RegKeyData {
  std::string path;                  // as first spelled, components joined by '\'
  std::vector<RegNamedValue> values;  // in the order they were first set
};

// "a\\b\" -> "a\b": empty components dropped. nullopt when a component is
// longer than 255 bytes.
std::optional<std::string> NormalizeKeyPath(std::string_view path);

class RegHive {
 public:
  RegHive();  // holds the root key ("") only

  static RegHive Parse(std::string_view text);
  std::string Format(std::string_view title) const;

  // Paths are normalised ones; the root is "".
  const RegKeyData* Find(std::string_view path) const;
  RegKeyData* Find(std::string_view path);
  // The key, created with its missing parents; the second member is true
  // when it was created.
  std::pair<RegKeyData*, bool> Create(std::string_view path);
  // Removes the key and everything below it (never the root).
  bool Remove(std::string_view path);
  // Names of the direct subkeys, in case-insensitive order.
  std::vector<std::string> SubKeyNames(std::string_view path) const;

 private:
  std::map<std::string, RegKeyData> keys_;  // by case-folded path
};

// Value helpers on one key.
const RegValue* FindValue(const RegKeyData& key, std::string_view name);
void SetValue(RegKeyData& key, std::string_view name, RegValue value);
bool RemoveValue(RegKeyData& key, std::string_view name);

}  // namespace win
