/*
 * Converts the user table between stored account records, the binary file exchanged with setup
 * clients, and the list of changes an import makes. EntryFromRecord and BuildUserFile serve the
 * export. For an import, ParseUserFile checks only the file's size and count, so CheckUserTable
 * has to judge the contents before they are used. UserChanges then compares two tables by name,
 * and ChangeLogText words a single entry.
 */
#include "remotegate/user_table.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "common/config/user_password.h"

namespace rgate {
namespace {

using dvr::config::kRightCount;

// The length is bounded because a field filled to all 30 bytes has no terminator.
std::string Field(const char (&field)[30]) {
  return std::string(field, strnlen(field, sizeof field));
}

// Clearing first leaves no old bytes behind a shorter text. At most 29 bytes are copied, so the
// last one stays zero.
void Put(char (&field)[30], std::string_view text) {
  std::memset(field, 0, sizeof field);
  std::memcpy(field, text.data(), std::min(text.size(), sizeof field - 1));
}

bool IsFlag(int32_t v) { return v == 0 || v == 1; }

// A field of the store's record may hold no comma and no control byte.
bool StorableInRecord(std::string_view text) {
  return std::none_of(text.begin(), text.end(), [](char c) {
    return c == ',' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
  });
}

// The scan runs to the end, so of several entries with one name the last counts. The pointer leads
// into the table and lasts only as long as that table is unchanged.
const tagUSERENTRY* FindLast(const std::vector<tagUSERENTRY>& table, const std::string& name) {
  const tagUSERENTRY* found = nullptr;
  for (const tagUSERENTRY& e : table)
    if (Field(e.name) == name) found = &e;
  return found;
}

// The name is not compared, since UserChanges has already paired the entries by it. The password
// is left to that method's callback.
bool SameButPassword(const tagUSERENTRY& a, const tagUSERENTRY& b) {
  return std::equal(a.rights, a.rights + kRightCount, b.rights) && a.level == b.level &&
         std::equal(a.cameras, a.cameras + 32, b.cameras) && a.extra1 == b.extra1 &&
         a.isDefault == b.isDefault && a.extra2 == b.extra2;
}

}  // namespace

tagUSERENTRY EntryFromRecord(const dvr::config::UserRecord& record, bool isDefault) {
  // Zeroing the entry is what leaves its password empty, as no later line sets it.
  tagUSERENTRY e{};
  Put(e.name, record.name);
  const dvr::config::UserRights rights = dvr::config::ParseRights(record.rights);
  for (int i = 0; i < kRightCount; ++i) e.rights[i] = rights.rights[i] ? 1 : 0;
  e.level = rights.level;
  // Bit b of the mask gives camera b, so mask 5 switches on cameras 0 and 2. A record without a
  // mask gets every camera.
  for (int b = 0; b < 32; ++b)
    e.cameras[b] = rights.cameraMask ? static_cast<int32_t>((*rights.cameraMask >> b) & 1u) : 1;
  e.extra1 = record.extra1;
  e.isDefault = isDefault ? 1 : 0;
  e.extra2 = record.extra2;
  return e;
}

// Entries are copied as they lie in memory, which works because the struct is packed. Two entries
// make 4 + 2 * 232 = 468 bytes.
std::string BuildUserFile(const std::vector<tagUSERENTRY>& entries) {
  const uint32_t count = static_cast<uint32_t>(entries.size());
  std::string file(reinterpret_cast<const char*>(&count), sizeof count);
  for (const tagUSERENTRY& e : entries) file.append(reinterpret_cast<const char*>(&e), sizeof e);
  return file;
}

std::optional<std::vector<tagUSERENTRY>> ParseUserFile(std::string_view bytes) {
  if (bytes.size() < 4) return std::nullopt;
  uint32_t count = 0;
  std::memcpy(&count, bytes.data(), sizeof count);
  // The count comes from the input, so it is limited before it sizes the vector. The exact size
  // test also refuses trailing bytes.
  if (count > kMaxUserEntries || bytes.size() != UserFileBytes(count)) return std::nullopt;
  std::vector<tagUSERENTRY> entries(count);
  if (count > 0) std::memcpy(entries.data(), bytes.data() + 4, sizeof(tagUSERENTRY) * count);
  return entries;
}

// Returns the first problem found. An empty table fails too, because it has no administrator.
std::optional<std::string> CheckUserTable(const std::vector<tagUSERENTRY>& entries) {
  std::set<std::string> names;
  bool fullAdmin = false;
  for (const tagUSERENTRY& e : entries) {
    const std::string name = Field(e.name);
    if (!dvr::config::IsValidUserName(name)) return "a user name the store cannot hold";
    if (!names.insert(name).second) return "the user name " + name + " twice";
    if (!std::all_of(e.rights, e.rights + kRightCount, IsFlag) || !IsFlag(e.isDefault))
      return "a flag of " + name + " is neither 0 nor 1";
    if (e.level < 0 || e.level > 2) return "the level of " + name;
    // The scrambled form is tested, not the clear text, since scrambling can change which
    // characters the field has to hold.
    if (!StorableInRecord(dvr::config::ScramblePassword(Field(e.password))))
      return "a password of " + name + " the store cannot hold";
    if (e.extra1 < 0 || e.extra2 < 0) return "a time field of " + name;
    // One entry must have both the level and all seven rights; two administrators cannot make up
    // the set between them.
    fullAdmin = fullAdmin || (e.level == dvr::config::LEVEL_ADMIN &&
                              std::all_of(e.rights, e.rights + kRightCount,
                                          [](int32_t r) { return r == 1; }));
  }
  if (!fullAdmin) return "no administrator holding every right";
  return std::nullopt;
}

// An administrator with every right, no default flag and extra2 0 reads "name, Admin, X, O, O, O,
// O, O, O, X, O". A level outside 0 to 2 adds no word.
std::string ChangeLogText(const tagUSERENTRY& e) {
  std::string text = Field(e.name) + ", ";
  static constexpr const char* kLevels[] = {"Admin, ", "User, ", "Guest, "};
  if (e.level >= 0 && e.level <= 2) text += kLevels[e.level];
  const int32_t marks[] = {e.isDefault, e.rights[0], e.rights[5], e.rights[6], e.rights[1],
                           e.rights[4], e.rights[3], e.extra2 != 0 ? 1 : 0, e.rights[2]};
  for (size_t i = 0; i < std::size(marks); ++i) {
    text += marks[i] == 1 ? "O" : "X";
    if (i + 1 < std::size(marks)) text += ", ";
  }
  return text;
}

// As names are the key, a renamed account appears as a removal and an addition. The callback is
// asked only when the other fields are equal and the new entry carries a password.
std::vector<UserChange> UserChanges(
    const std::vector<tagUSERENTRY>& before, const std::vector<tagUSERENTRY>& after,
    const std::function<bool(const tagUSERENTRY& entry)>& passwordChanged) {
  std::vector<UserChange> changes;
  for (const tagUSERENTRY& old : before) {
    const tagUSERENTRY* now = FindLast(after, Field(old.name));
    if (!now)
      changes.push_back({3, old});
    else if (!SameButPassword(old, *now) || (now->password[0] && passwordChanged(*now)))
      changes.push_back({2, *now});
  }
  for (const tagUSERENTRY& now : after)
    if (!FindLast(before, Field(now.name))) changes.push_back({1, now});
  return changes;
}

}  // namespace rgate
