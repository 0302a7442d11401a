/*
 * Keeps accounts as numbered string values under one registry key, where TotalUser bounds the
 * numbers and DefaultUser holds the index of one of them. The hive is chosen when a store is made,
 * and reads open the key anew instead of keeping a copy. Adding and removing both read the whole
 * table, build a new list and hand it to WriteTable, which numbers the accounts from 0 without
 * gaps.
 */
#include "common/config/user_store.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace dvr::config {
namespace {

// Trailing text is allowed, so "3x" gives 3, unlike in AccountIndex, which must match the whole
// name.
std::optional<int> ToIndex(std::string_view text) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end == text.data()) return std::nullopt;
  return value;
}

// The index an account value name stands for: decimal digits as "%d" writes
// them ("7", never "07" or "+7").
std::optional<int> AccountIndex(std::string_view name) {
  if (name.empty() || (name.size() > 1 && name.front() == '0')) return std::nullopt;
  int value = 0;
  auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), value);
  if (ec != std::errc() || end != name.data() + name.size() || value < 0) return std::nullopt;
  return value;
}

// A field of a record may hold no comma, and no line break that would split it.
bool StorableField(std::string_view text) {
  return std::none_of(text.begin(), text.end(), [](char c) {
    return c == ',' || static_cast<unsigned char>(c) < 0x20;
  });
}

}  // namespace

UserStore UserStore::ForAllUser(int allUser) {
  return UserStore(allUser != 0 ? win::Hive::LocalMachine : win::Hive::CurrentUser);
}

// Only exactly 1 selects the machine-wide hive here: AllUser=2 gives the current user's hive,
// while ForAllUser gives the machine's.
UserStore UserStore::ForRecorder(int allUser) {
  return UserStore(allUser == 1 ? win::Hive::LocalMachine : win::Hive::CurrentUser);
}

std::optional<win::RegKey> UserStore::Key() const { return win::RegKey::Open(hive_, kUserKeyPath); }

int UserStore::TotalUser() const {
  auto key = Key();
  if (!key) return 0;
  auto text = key->GetString("TotalUser");
  auto count = text ? ToIndex(*text) : std::nullopt;
  if (!count || *count <= 0) return 0;
  // No account lies beyond the highest index the key holds, so a count larger
  // than that names nothing more and is cut to it.
  int held = 0;
  // With TotalUser at 1000 and values 0, 1 and 4 the result is 5, so loops over the accounts stay
  // short whatever count is stored. It is an upper bound, not the number of accounts, as gaps are
  // included.
  for (const std::string& name : key->ValueNames())
    if (auto index = AccountIndex(name); index && *index < *count) held = std::max(held, *index + 1);
  return held;
}

std::optional<std::string> UserStore::DefaultUser() const {
  auto key = Key();
  return key ? key->GetString("DefaultUser") : std::nullopt;
}

std::optional<std::string> UserStore::Record(std::string_view valueName) const {
  auto key = Key();
  return key ? key->GetString(valueName) : std::nullopt;
}

std::optional<std::string> UserStore::Record(int index) const { return Record(std::to_string(index)); }

std::string UserStore::DefaultUserRecord() const {
  auto name = DefaultUser();
  if (!name || name->empty()) return {};
  return Record(name->substr(0, 255)).value_or("").substr(0, 255);
}

std::vector<StoredUser> UserStore::ReadAll() const {
  std::vector<StoredUser> users;
  auto key = Key();
  if (!key) return users;
  int total = TotalUser();
  for (int i = 0; i < total; ++i) {
    auto text = key->GetString(std::to_string(i));
    // Gaps and records that do not parse are skipped, so a user's position in the result can
    // differ from its stored index.
    if (!text) continue;
    if (auto record = ParseUserRecord(*text)) users.push_back({i, *text, *record});
  }
  return users;
}

bool UserStore::AddUser(const UserRecord& record) {
  if (!IsValidUserName(record.name) || !StorableField(record.storedPassword) ||
      !StorableField(record.rights))
    return false;
  std::vector<StoredUser> users = ReadAll();
  if (std::any_of(users.begin(), users.end(),
                  [&](const StoredUser& u) { return u.record.name == record.name; }))
    return false;
  std::vector<std::string> records;
  std::optional<int> defaultIndex;
  auto defaultName = DefaultUser();
  for (const StoredUser& u : users) {
    // The accounts are about to be renumbered, so the default must follow its account: with
    // indexes 0 and 2 stored and 2 the default, it becomes 1.
    if (defaultName && std::to_string(u.index) == *defaultName) defaultIndex = records.size();
    records.push_back(u.text);
  }
  records.push_back(FormatUserRecord(record));
  return WriteTable(records, defaultIndex);
}

bool UserStore::RemoveUser(std::string_view name) {
  std::vector<StoredUser> users = ReadAll();
  auto defaultName = DefaultUser();
  std::vector<std::string> records;
  std::optional<int> defaultIndex;
  bool found = false;
  for (const StoredUser& u : users) {
    if (u.record.name == name) {
      found = true;
      continue;
    }
    // When the removed account was the default this is never reached for it, and WriteTable then
    // deletes DefaultUser.
    if (defaultName && std::to_string(u.index) == *defaultName) defaultIndex = records.size();
    records.push_back(u.text);
  }
  return found && WriteTable(records, defaultIndex);
}

bool UserStore::WriteTable(const std::vector<std::string>& records,
                           std::optional<int> defaultIndex) {
  auto key = win::RegKey::Create(hive_, kUserKeyPath);
  if (!key) return false;
  // Taken before anything is written, because the old count is needed to find leftover records:
  // going from 3 accounts to 2 deletes value 2.
  int oldTotal = TotalUser();
  for (size_t i = 0; i < records.size(); ++i)
    if (!key->SetString(std::to_string(i), WithProtectedPassword(records[i]))) return false;
  for (int i = static_cast<int>(records.size()); i < oldTotal; ++i)
    key->DeleteValue(std::to_string(i));
  // Written after the records, so a failure while storing them leaves the old count in place.
  if (!key->SetString("TotalUser", std::to_string(records.size()))) return false;
  if (defaultIndex) return key->SetString("DefaultUser", std::to_string(*defaultIndex));
  // Without this a default from the earlier table would remain and could name a different account
  // after the renumbering.
  key->DeleteValue("DefaultUser");
  return true;
}

}  // namespace dvr::config
