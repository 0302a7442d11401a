#pragma once
// User accounts: the record text of the user store, its rights field, the
// recorder's parsed account and the rights bits the programs ask for.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dvr::config {

// Bits passed to CConfigStore::HasRights.
enum RightBit : int {
  RIGHT_EXIT = 1,
  RIGHT_SEARCH = 2,
  RIGHT_SETUP = 4,
  RIGHT_CONTROL = 8,
  RIGHT_DESKTOP = 16,
  RIGHT_EXPORT = 32,
};
inline constexpr int kAllRightBits = 63;

// Positions 1..7 of the rights field, as indexes 0..6.
enum RightPosition : int {
  POS_SETUP = 0,
  POS_SEARCH = 1,
  POS_DESKTOP = 2,
  POS_REMOTE = 3,  // remote login; only the network server tests it
  POS_EXPORT = 4,
  POS_EXIT = 5,
  POS_CONTROL = 6,
};
inline constexpr int kRightCount = 7;

enum UserLevel : int { LEVEL_ADMIN = 0, LEVEL_USER = 1, LEVEL_VISITOR = 2 };

// The rights field: seven flags, the level digit and the camera mask.
struct UserRights {
  bool rights[kRightCount] = {};
  int level = LEVEL_ADMIN;
  // The mask written after the level; nullopt when the field has none.
  std::optional<uint32_t> cameraMask;
};

// Reads a rights field: "1" at a position grants the right, any other
// character does not; position 8 is the level digit (a missing or non-digit
// level reads as a visitor, never as an administrator); the mask is 4 or more
// hexadecimal digits from position 9, ended by the first non-hex character
// (fewer digits are no mask).
UserRights ParseRights(std::string_view field);
// The rights field as written: seven flags and the level as digits, then
// the mask as 8 upper-case hexadecimal digits.
std::string FormatRights(const UserRights& rights, uint32_t cameraMask);

// One value of the user store: "name,password,rights[,extra1[,extra2]]", the
// password in a stored form of user_password.h.
struct UserRecord {
  std::string name;
  std::string storedPassword;
  std::string rights;
  int extra1 = 0;  // minutes handed back at a remote login
  int extra2 = 0;  // minutes after an event notice during which a remote login is allowed
};

// Splits a record at its commas; nullopt when it has fewer than three fields.
std::optional<UserRecord> ParseUserRecord(std::string_view text);
// "%s,%s,%s,%d,%d".
std::string FormatUserRecord(const UserRecord& record);

// A user name the store can hold: 1 to 10 characters, no comma, no blank or
// slash (the playback program's command line ends a name at either), no
// control character.
bool IsValidUserName(std::string_view name);

// The recorder's parsed current account.
struct tagUSERACCOUNT {
  char name[60] = {};
  int32_t rights[kRightCount] = {};  // rights positions 1..7
  int32_t level = 0;
  int32_t cameraFlags[32] = {};      // non-zero: the camera may be shown
  uint32_t cameraMask = 0;
};

}  // namespace dvr::config
