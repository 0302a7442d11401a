#pragma once
// The user table as the remote setup clients exchange it: a count and up to
// 101 entries of 232 bytes (tagUSERENTRY), read from and written to the user
// store. Passwords never leave the server: an export carries every password
// empty, and an import's empty password keeps the account's present one.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/config/user_account.h"

namespace rgate {

#pragma pack(push, 1)
struct tagUSERENTRY {
  char name[30];
  char password[30];  // clear text on the wire; empty in every export
  int32_t rights[7];  // rights positions 1..7, 0 or 1
  int32_t level;      // 0 administrator, 1 user, 2 visitor
  int32_t cameras[32];
  int32_t extra1;     // the record's fourth field
  int32_t isDefault;  // 1 for the DefaultUser account
  int32_t extra2;     // the record's fifth field
};
#pragma pack(pop)
static_assert(sizeof(tagUSERENTRY) == 232);
static_assert(offsetof(tagUSERENTRY, rights) == 60);
static_assert(offsetof(tagUSERENTRY, level) == 88);
static_assert(offsetof(tagUSERENTRY, cameras) == 92);
static_assert(offsetof(tagUSERENTRY, extra1) == 220);
static_assert(offsetof(tagUSERENTRY, isDefault) == 224);
static_assert(offsetof(tagUSERENTRY, extra2) == 228);

inline constexpr int kMaxUserEntries = 101;

// The file's size for n entries: 4 + 232 n.
inline constexpr size_t UserFileBytes(size_t n) { return 4 + sizeof(tagUSERENTRY) * n; }

// The entry of a stored account, its password left empty.
tagUSERENTRY EntryFromRecord(const dvr::config::UserRecord& record, bool isDefault);
// The count and the entries.
std::string BuildUserFile(const std::vector<tagUSERENTRY>& entries);
// The entries of a user file that holds exactly its count of entries
// (at most 101); nullopt otherwise.
std::optional<std::vector<tagUSERENTRY>> ParseUserFile(std::string_view bytes);
// Why the table cannot be installed, or nullopt: names the store takes and
// unique, flags 0 or 1, a level 0..2, passwords the store can hold, and one
// administrator at least holding every right.
std::optional<std::string> CheckUserTable(const std::vector<tagUSERENTRY>& entries);

// The change log's text of an entry: "name, Admin, O, X, ..." (the default
// flag, rights 1, 6, 7, 2, 5, 4, the fifth field, right 3).
std::string ChangeLogText(const tagUSERENTRY& entry);

// One change of an import: 1 added, 2 changed, 3 removed.
struct UserChange {
  int code;
  tagUSERENTRY entry;
};
// The changes from `before` to `after`, removals and changes first in the
// order of `before`, then additions in the order of `after`. A password
// counts as changed only when `after` carries one (`passwordChanged` says
// whether it differs from the stored one).
std::vector<UserChange> UserChanges(
    const std::vector<tagUSERENTRY>& before, const std::vector<tagUSERENTRY>& after,
    const std::function<bool(const tagUSERENTRY& entry)>& passwordChanged);

}  // namespace rgate
