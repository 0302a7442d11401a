#pragma once
// The registry: the hives HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER, each a
// text file under win::RegistryDirectory() ("HKLM.reg", "HKCU.reg", format in
// registry_hive.h). Key and value names match without regard to case.
//
// Every change is a read-modify-write of the whole hive under an exclusive
// lock on "<hive>.lock", written to a temporary file and renamed over the
// hive, so two programs writing at once lose nothing and a reader always sees
// a whole file. Hive files are owner-only (0600); a hive file that another
// user could have written (win::TrustFile) is refused: it holds no keys and
// takes no writes.
//
// A RegKey names a key; it does not pin it. When another program deletes the
// key, reads find nothing and writes fail, as with a deleted key on Windows.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/registry_hive.h"

namespace win {

enum class Hive { LocalMachine, CurrentUser };

// The hive's file: <registry>/HKLM.reg or <registry>/HKCU.reg.
std::filesystem::path HiveFile(Hive hive);

class RegKey {
 public:
  // RegOpenKeyEx: nullopt when the key does not exist. "" is the hive root.
  static std::optional<RegKey> Open(Hive hive, std::string_view path);
  // RegCreateKeyEx: opens the key, creating it and its missing parents;
  // nullopt when the path is invalid or the hive cannot be written.
  static std::optional<RegKey> Create(Hive hive, std::string_view path);

  std::optional<RegKey> OpenSubKey(std::string_view path) const;
  std::optional<RegKey> CreateSubKey(std::string_view path) const;

  Hive hive() const { return hive_; }
  const std::string& path() const { return path_; }

  // RegQueryValueEx: type and data; nullopt when the key or value is missing.
  std::optional<RegValue> Query(std::string_view name) const;
  // REG_SZ or REG_EXPAND_SZ, up to the first zero byte.
  std::optional<std::string> GetString(std::string_view name) const;
  // REG_DWORD of 4 bytes.
  std::optional<uint32_t> GetDword(std::string_view name) const;
  // The data of a value of any type.
  std::optional<std::vector<uint8_t>> GetBinary(std::string_view name) const;

  // RegSetValueEx; false when the key is gone or the hive cannot be written.
  bool Set(std::string_view name, const RegValue& value) const;
  bool SetString(std::string_view name, std::string_view text) const;  // without a terminator
  bool SetDword(std::string_view name, uint32_t value) const;
  bool SetBinary(std::string_view name, const std::vector<uint8_t>& data) const;

  // RegEnumKeyEx / RegEnumValue: index i of these lists. Subkeys come in
  // case-insensitive order, values in the order they were first set.
  std::vector<std::string> SubKeyNames() const;
  std::vector<std::string> ValueNames() const;

  // False when the value is missing or the hive cannot be written.
  bool DeleteValue(std::string_view name) const;
  // Deletes the subkey (a relative path) and everything below it; false when
  // it is missing or the hive cannot be written.
  bool DeleteSubKey(std::string_view path) const;

 private:
  RegKey(Hive hive, std::string path) : hive_(hive), path_(std::move(path)) {}
  std::optional<std::string> SubPath(std::string_view relative) const;

  Hive hive_;
  std::string path_;  // normalised
};

}  // namespace win
