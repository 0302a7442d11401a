/*
 * Builds the administrator and visitor records, merges them into the existing user table and
 * checks administrator logins. CreateDefaultAccounts prepares the whole new table in memory and
 * hands it to the store in one WriteTable call, so a record that cannot be built stops the work
 * before anything is written. CheckAdminLogin leaves the name and password to CheckLogin and then
 * adds its own test of the account's level.
 */
#include "common/config/first_accounts.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <vector>

namespace dvr::config {

namespace {

// A variable that is set but empty counts as unset.
std::string Setting(const char* name, std::string_view fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::string(value) : std::string(fallback);
}

std::optional<std::string> AccountRecord(std::string_view name, std::string_view password,
                                         const std::string& rights) {
  // A record is split at its commas, so a password whose scrambled form contains one is turned
  // down here along with an invalid name or an empty password.
  if (!IsValidUserName(name) || password.empty() || !ScramblesCleanly(password))
    return std::nullopt;
  const std::string stored = ProtectPassword(password);
  if (stored.empty()) return std::nullopt;
  return FormatUserRecord({std::string(name), stored, rights, 0, 0});
}

}  // namespace

std::string AdministratorRights() {
  UserRights admin;
  std::fill(std::begin(admin.rights), std::end(admin.rights), true);
  admin.level = LEVEL_ADMIN;
  return FormatRights(admin, 0xFFFFFFFF);
}

std::string VisitorRights() {
  UserRights visitor;
  visitor.rights[POS_REMOTE] = true;
  visitor.level = LEVEL_VISITOR;
  return FormatRights(visitor, 0xFFFFFFFF);
}

std::string VisitorNameSetting() { return Setting("DVR_VISITOR_NAME", "guest"); }
std::string VisitorPasswordSetting() { return Setting("DVR_VISITOR_PASSWORD", ""); }

std::string RandomPassword() {
  // The 57 characters leave out l, I, O, 0 and 1, which are easily misread. A byte of 60 gives 60
  // % 57 = 3, which is "d".
  constexpr std::string_view alphabet =
      "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  // As long as the longest password CheckLogin accepts.
  unsigned char bytes[kMaxLoginLength] = {};
  std::ifstream random("/dev/urandom", std::ios::binary);
  random.read(reinterpret_cast<char*>(bytes), sizeof bytes);
  std::string password;
  for (unsigned char b : bytes) password += alphabet[b % alphabet.size()];
  return password;
}

bool CreateDefaultAccounts(UserStore& store, const FirstAccounts& accounts) {
  const std::optional<std::string> admin =
      AccountRecord(accounts.adminName, accounts.adminPassword, AdministratorRights());
  if (!admin) return false;
  const std::vector<StoredUser> users = store.ReadAll();
  const std::optional<std::string> defaultName = store.DefaultUser();

  std::vector<std::string> records;
  std::optional<int> defaultIndex;
  bool adminPlaced = false, visitorFound = false;
  for (const StoredUser& user : users) {
    // DefaultUser holds an account's index as text, whereas WriteTable is given a position in the
    // new list. If the accounts read have indexes 0 and 2 and the default is "2", the position is
    // 1.
    if (defaultName && std::to_string(user.index) == *defaultName)
      defaultIndex = static_cast<int>(records.size());
    visitorFound = visitorFound || user.record.name == accounts.visitorName;
    if (user.record.name == accounts.adminName) {
      // Replacing in place keeps the order of the accounts.
      records.push_back(*admin);
      adminPlaced = true;
    } else {
      records.push_back(user.text);
    }
  }
  if (!adminPlaced) records.push_back(*admin);
  // When both names are equal the administrator takes the name and no visitor is added.
  if (!visitorFound && accounts.visitorName != accounts.adminName) {
    const std::string password =
        accounts.visitorPassword.empty() ? RandomPassword() : accounts.visitorPassword;
    const std::optional<std::string> visitor =
        AccountRecord(accounts.visitorName, password, VisitorRights());
    if (!visitor) return false;
    // The visitor becomes the default only when it is added here and no account read above was the
    // default.
    if (!defaultIndex) defaultIndex = static_cast<int>(records.size());
    records.push_back(*visitor);
  }
  return store.WriteTable(records, defaultIndex);
}

bool HasUsers(const UserStore& store) { return store.TotalUser() > 0; }

bool ScramblesCleanly(std::string_view password) {
  const std::string scrambled = ScramblePassword(password);
  return scrambled.find(',') == std::string::npos && scrambled.find('\0') == std::string::npos;
}

LoginOutcome CheckAdminLogin(const UserStore& store, std::string_view id,
                             std::string_view password) {
  LoginOutcome outcome = CheckLogin(store, id, password);
  if (outcome.result != 1) return outcome;
  const std::optional<UserRecord> record = ParseUserRecord(outcome.record);
  // An account below administrator level gets the same text as a wrong password, and its record is
  // not passed on.
  if (!record || ParseRights(record->rights).level != LEVEL_ADMIN)
    return {2, TEXT_WRONG_PASSWORD, {}};
  return outcome;
}

}  // namespace dvr::config
