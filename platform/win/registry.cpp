/*
 * Nothing here is cached between calls. Reads load and parse the whole hive file through LoadHive
 * without taking the lock, while changes go through ModifyHive, which loads, edits and rewrites
 * the file with the lock held. A RegKey carries just a hive and a normalised path, so each
 * operation looks its key up again in a freshly loaded hive. Paths given relative to a key pass
 * through SubPath before they reach the static Open and Create.
 */
#include "platform/win/registry.h"

#include <functional>

#include "platform/win/file_lock.h"
#include "platform/win/paths.h"
#include "platform/win/private_files.h"

namespace win {

namespace {

const char* HiveName(Hive hive) { return hive == Hive::LocalMachine ? "HKLM" : "HKCU"; }

const char* HiveTitle(Hive hive) {
  return hive == Hive::LocalMachine ? "registry hive HKEY_LOCAL_MACHINE"
                                    : "registry hive HKEY_CURRENT_USER";
}

// The hive as stored; an empty hive when there is no file yet, nullopt when
// the file is refused (another user could have written it).
std::optional<RegHive> LoadHive(Hive hive) {
  const std::filesystem::path file = HiveFile(hive);
  if (!TrustFile(file)) return std::nullopt;
  return RegHive::Parse(ReadWholeFile(file).value_or(""));
}

// The result points into `data`, so a caller that goes on using the key must keep the loaded hive
// in a variable. Open and Create pass a temporary because they just test for null. A refused hive
// gives null, like a missing key.
const RegKeyData* FindKey(const std::optional<RegHive>& data, std::string_view path) {
  return data ? data->Find(path) : nullptr;
}

// Runs `change` on the current hive under the hive's lock and writes the
// result when `change` returns true. False when `change` refused or the hive
// could not be locked or written.
bool ModifyHive(Hive hive, const std::function<bool(RegHive&)>& change) {
  const std::filesystem::path file = HiveFile(hive);
  // The lock has a file of its own because the write replaces the hive file; a lock on the hive
  // would stay with the replaced file.
  FileLock lock(file.parent_path() / (std::string(HiveName(hive)) + ".lock"));
  if (!lock.Lock(FileLock::Mode::Exclusive)) return false;
  // Load after the lock is held. A copy loaded earlier could miss another program's write and then
  // overwrite it.
  std::optional<RegHive> data = LoadHive(hive);
  if (!data || !change(*data)) return false;
  return WriteFileAtomically(file, data->Format(HiveTitle(hive)));
}

}  // namespace

std::filesystem::path HiveFile(Hive hive) {
  return RegistryDirectory() / (std::string(HiveName(hive)) + ".reg");
}

std::optional<RegKey> RegKey::Open(Hive hive, std::string_view path) {
  auto normal = NormalizeKeyPath(path);
  if (!normal || !FindKey(LoadHive(hive), *normal)) return std::nullopt;
  return RegKey(hive, std::move(*normal));
}

std::optional<RegKey> RegKey::Create(Hive hive, std::string_view path) {
  auto normal = NormalizeKeyPath(path);
  if (!normal) return std::nullopt;
  // An existing key is returned without taking the lock or rewriting the file.
  if (FindKey(LoadHive(hive), *normal)) return RegKey(hive, std::move(*normal));
  // Another program may create it meanwhile: then nothing is written.
  ModifyHive(hive, [&](RegHive& data) { return data.Create(*normal).second; });
  // Look again instead of using ModifyHive's result, which is false both when the write failed and
  // when another program created the key first.
  if (!FindKey(LoadHive(hive), *normal)) return std::nullopt;
  return RegKey(hive, std::move(*normal));
}

// Joins without a stray separator, so the result stays normalised: "SOFTWARE" with "\A\\B\" gives
// "SOFTWARE\A\B". An empty relative path gives this key itself.
std::optional<std::string> RegKey::SubPath(std::string_view relative) const {
  auto rel = NormalizeKeyPath(relative);
  if (!rel) return std::nullopt;
  if (path_.empty() || rel->empty()) return path_ + *rel;
  return path_ + '\\' + *rel;
}

std::optional<RegKey> RegKey::OpenSubKey(std::string_view path) const {
  auto full = SubPath(path);
  return full ? Open(hive_, *full) : std::nullopt;
}

std::optional<RegKey> RegKey::CreateSubKey(std::string_view path) const {
  auto full = SubPath(path);
  return full ? Create(hive_, *full) : std::nullopt;
}

std::optional<RegValue> RegKey::Query(std::string_view name) const {
  const std::optional<RegHive> data = LoadHive(hive_);
  const RegKeyData* key = FindKey(data, path_);
  const RegValue* value = key ? FindValue(*key, name) : nullptr;
  if (!value) return std::nullopt;
  // A copy, since the loaded hive is destroyed on return.
  return *value;
}

std::optional<std::string> RegKey::GetString(std::string_view name) const {
  auto value = Query(name);
  if (!value || (value->type != REG_SZ && value->type != REG_EXPAND_SZ)) return std::nullopt;
  std::string text(value->data.begin(), value->data.end());
  text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
  return text;
}

std::optional<uint32_t> RegKey::GetDword(std::string_view name) const {
  auto value = Query(name);
  if (!value || value->type != REG_DWORD || value->data.size() != 4) return std::nullopt;
  const auto& d = value->data;
  // Lowest byte first: 03 00 00 00 gives 3. Widening the top byte makes the whole expression
  // unsigned.
  return d[0] | d[1] << 8 | d[2] << 16 | uint32_t{d[3]} << 24;
}

std::optional<std::vector<uint8_t>> RegKey::GetBinary(std::string_view name) const {
  auto value = Query(name);
  if (!value) return std::nullopt;
  return std::move(value->data);
}

bool RegKey::Set(std::string_view name, const RegValue& value) const {
  return ModifyHive(hive_, [&](RegHive& data) {
    // Find, not Create: setting a value must not bring back a key that another program has
    // deleted.
    RegKeyData* key = data.Find(path_);
    if (!key) return false;
    SetValue(*key, name, value);
    return true;
  });
}

// A zero byte inside `text` is stored too, but GetString will stop there.
bool RegKey::SetString(std::string_view name, std::string_view text) const {
  return Set(name, RegValue{REG_SZ, std::vector<uint8_t>(text.begin(), text.end())});
}

bool RegKey::SetDword(std::string_view name, uint32_t value) const {
  return Set(name, RegValue{REG_DWORD, {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                                        static_cast<uint8_t>(value >> 16),
                                        static_cast<uint8_t>(value >> 24)}});
}

bool RegKey::SetBinary(std::string_view name, const std::vector<uint8_t>& data) const {
  return Set(name, RegValue{REG_BINARY, data});
}

std::vector<std::string> RegKey::SubKeyNames() const {
  const std::optional<RegHive> data = LoadHive(hive_);
  return data ? data->SubKeyNames(path_) : std::vector<std::string>{};
}

std::vector<std::string> RegKey::ValueNames() const {
  const std::optional<RegHive> data = LoadHive(hive_);
  std::vector<std::string> names;
  if (const RegKeyData* key = FindKey(data, path_)) {
    for (const auto& v : key->values) names.push_back(v.name);
  }
  return names;
}

bool RegKey::DeleteValue(std::string_view name) const {
  return ModifyHive(hive_, [&](RegHive& data) {
    RegKeyData* key = data.Find(path_);
    // A missing value returns false, so the file is not rewritten.
    return key && RemoveValue(*key, name);
  });
}

bool RegKey::DeleteSubKey(std::string_view path) const {
  const auto full = SubPath(path);
  // Separators alone, such as "\", also normalise to this key and are refused here.
  if (!full || *full == path_) return false;  // "" names no subkey
  return ModifyHive(hive_, [&](RegHive& data) { return data.Remove(*full); });
}

}  // namespace win
