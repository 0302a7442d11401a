#pragma once
// The user store every program shares: one REG_SZ value per account under
// kUserKeyPath, with TotalUser (the count) and DefaultUser (the value name of
// the account that applies while nobody is logged in). It lives under
// HKEY_LOCAL_MACHINE when AllUser is non-zero, else HKEY_CURRENT_USER.
// Every record written holds its password in the protected form
// (user_password.h); nothing here logs a password.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/config/user_account.h"
#include "common/config/user_password.h"
#include "platform/win/registry.h"

namespace dvr::config {

inline constexpr std::string_view kUserKeyPath =
    "SOFTWARE\\VB and VBA Program Settings\\VardoDVR\\User";

// One account value as stored.
struct StoredUser {
  int index = 0;      // the value name in decimal
  std::string text;   // the whole record
  UserRecord record;
};

class UserStore {
 public:
  explicit UserStore(win::Hive hive) : hive_(hive) {}
  // The store chosen by an AllUser value (non-zero: machine-wide).
  static UserStore ForAllUser(int allUser);
  // The recorder's readers take only AllUser 1 as machine-wide.
  static UserStore ForRecorder(int allUser);
  win::Hive hive() const { return hive_; }

  // TotalUser; 0 when the key or value is missing or not a number. A count
  // beyond the highest account value the key holds is cut to it.
  int TotalUser() const;
  // DefaultUser: the value name of the default account.
  std::optional<std::string> DefaultUser() const;
  // The record text of a value name ("0", "1", ...).
  std::optional<std::string> Record(std::string_view valueName) const;
  std::optional<std::string> Record(int index) const;
  // The default account's record; empty when the key or either value is missing.
  std::string DefaultUserRecord() const;
  // Accounts 0..TotalUser-1 that exist and parse, in order.
  std::vector<StoredUser> ReadAll() const;

  // Appends an account; false when the name is taken, the record is not one
  // the store can hold, or the store cannot be written.
  bool AddUser(const UserRecord& record);
  // Removes the account of that name (exactly), keeps the others in order
  // and keeps DefaultUser on the same account (dropped when it was this one).
  bool RemoveUser(std::string_view name);
  // Replaces the whole table; `defaultIndex` names DefaultUser (none: the
  // value is deleted). Values beyond the new count are deleted. Scrambled
  // passwords are written in the protected form.
  bool WriteTable(const std::vector<std::string>& records, std::optional<int> defaultIndex);

 private:
  std::optional<win::RegKey> Key() const;
  win::Hive hive_;
};

}  // namespace dvr::config
