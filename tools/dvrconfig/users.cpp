/*
 * Lists, adds and removes the recorder's accounts. RunUserCommand picks a handler by the first
 * word and hands it the words after that; the handler's return value is the exit status, 2 for a
 * malformed command line and 1 for a failure in carrying it out. Each handler gets its own
 * UserStore from Store(), which reads the config file anew. The option parsers return nullopt on
 * bad text and print nothing, so Add words the messages.
 */
#include "tools/dvrconfig/users.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>

#include "common/config/login.h"
#include "common/config/system_section.h"
#include "common/config/user_store.h"
#include "tools/dvrconfig/terminal.h"

namespace dvrconfig {
namespace {

using namespace dvr::config;

// The index is the position in UserRights::rights, so the order here decides which right a name
// sets and which one List prints. If kRightCount grew without a name added, the last entries would
// be null and the comparisons with them invalid.
constexpr const char* kRightNames[kRightCount] = {"setup",  "search", "desktop", "remote",
                                                  "export", "exit",   "control"};
constexpr const char* kLevelNames[] = {"admin", "user", "visitor"};

UserStore Store() { return UserStore::ForAllUser(ReadAllUser(ConfigFile())); }

// Takes "all" or "none", one 0 or 1 per right, or names split by commas. "1000001" sets setup and
// control, the first and last of seven. The level is left for the caller to set.
std::optional<UserRights> ParseRightsOption(const std::string& text) {
  UserRights r;
  if (text == "all" || text == "none") {
    for (bool& right : r.rights) right = text == "all";
    return r;
  }
  if (text.size() == kRightCount && text.find_first_not_of("01") == std::string::npos) {
    for (int i = 0; i < kRightCount; ++i) r.rights[i] = text[i] == '1';
    return r;
  }
  size_t start = 0;
  // The bound includes text.size() so that a trailing comma still yields an empty name, which is
  // refused: "setup," gives "setup", then "" at position 6, then nullopt. Empty text fails the
  // same way.
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    std::string name = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    bool known = false;
    for (int i = 0; i < kRightCount; ++i)
      if (name == kRightNames[i]) r.rights[i] = known = true;
    if (!known) return std::nullopt;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return r;
}

// The result is the index in kLevelNames, so "visitor" and "2" both give 2. Names must match in
// lower case.
std::optional<int> ParseLevel(const std::string& text) {
  for (int i = 0; i < 3; ++i)
    if (text == kLevelNames[i] || text == std::to_string(i)) return i;
  return std::nullopt;
}

std::optional<uint32_t> ParseMask(std::string text) {
  if (text.starts_with("0x") || text.starts_with("0X")) text = text.substr(2);
  // Checking digits and length first keeps std::stoul from throwing and from accepting a sign or
  // blanks. Eight digits just fill 32 bits; "0x" alone is empty by now and refused.
  if (text.empty() || text.size() > 8 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    return std::nullopt;
  return static_cast<uint32_t>(std::stoul(text, nullptr, 16));
}

int List(std::ostream& out) {
  UserStore store = Store();
  std::optional<std::string> defaultUser = store.DefaultUser();
  for (const StoredUser& u : store.ReadAll()) {
    UserRights r = ParseRights(u.record.rights);
    std::string rights;
    for (int i = 0; i < kRightCount; ++i)
      if (r.rights[i]) rights += (rights.empty() ? "" : ",") + std::string(kRightNames[i]);
    // The cameras the account sees: an administrator every one, another
    // account those of its mask (none without one).
    char mask[16];
    std::snprintf(mask, sizeof mask, "%08X",
                  r.level == LEVEL_ADMIN ? 0xFFFFFFFFu : r.cameraMask.value_or(0));
    // The default user is held as the text of an account's index, so the index is turned into text
    // to compare. A level outside 0 to 2 prints "?" instead of reading past kLevelNames.
    out << u.index << ' ' << u.record.name
        << " level=" << (r.level >= 0 && r.level <= 2 ? kLevelNames[r.level] : "?")
        << " rights=" << (rights.empty() ? "none" : rights) << " cameras=" << mask
        << (defaultUser && *defaultUser == std::to_string(u.index) ? " default" : "") << '\n';
  }
  return 0;
}

int Add(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    err << "dvrconfig: user add needs a NAME\n";
    return 2;
  }
  const std::string& name = args[0];
  if (!IsValidUserName(name)) {
    err << "dvrconfig: a user name has 1 to 10 characters, without comma, blank or slash\n";
    return 2;
  }
  std::optional<UserRights> rights;
  uint32_t mask = 0xFFFFFFFFu;
  std::optional<int> level;
  // Options come in pairs from args[1] on, so a word left over at the end lacks its value. A
  // repeated option replaces the earlier one.
  for (size_t i = 1; i < args.size(); i += 2) {
    if (i + 1 >= args.size()) {
      err << "dvrconfig: " << args[i] << " needs a value\n";
      return 2;
    }
    const std::string& value = args[i + 1];
    if (args[i] == "--rights") {
      auto parsed = ParseRightsOption(value);
      if (!parsed) {
        err << "dvrconfig: bad --rights: " << value << '\n';
        return 2;
      }
      rights = *parsed;
    } else if (args[i] == "--cameras") {
      auto parsed = ParseMask(value);
      if (!parsed) {
        err << "dvrconfig: bad --cameras (hexadecimal mask): " << value << '\n';
        return 2;
      }
      mask = *parsed;
    } else if (args[i] == "--level") {
      level = ParseLevel(value);
      if (!level) {
        err << "dvrconfig: bad --level (admin, user or visitor): " << value << '\n';
        return 2;
      }
    } else {
      err << "dvrconfig: unknown argument '" << args[i] << "' (see dvrconfig --help)\n";
      return 2;
    }
  }
  // No right unless asked for; an administrator holds every right unless
  // --rights names them.
  const int accountLevel = level.value_or(LEVEL_USER);
  // The default waits until all options are read, because --level may come after --rights. Both
  // words always parse, so the result can be dereferenced directly.
  if (!rights) rights = *ParseRightsOption(accountLevel == LEVEL_ADMIN ? "all" : "none");
  rights->level = accountLevel;

  // Asked for only once the name and options have passed, so a mistyped command ends before the
  // prompt.
  std::optional<std::string> password = ReadHiddenValue(
      "DVR_USER_PASSWORD", "Password (1 to " + std::to_string(kMaxLoginLength) + " characters)", err);
  if (!password) return 1;
  if (password->empty() || password->size() > kMaxLoginLength) {
    err << "dvrconfig: a password has 1 to " << kMaxLoginLength << " characters\n";
    return 2;
  }
  const std::string storedPassword = ProtectPassword(*password);
  if (storedPassword.empty()) {
    err << "dvrconfig: cannot protect the password (no machine key in the system folder)\n";
    return 1;
  }
  UserStore store = Store();
  UserRecord record{name, storedPassword, FormatRights(*rights, mask), 0, 0};
  // Looked up before AddUser so that a taken name gets its own message. The comparison is exact,
  // letter case included.
  for (const StoredUser& u : store.ReadAll())
    if (u.record.name == name) {
      err << "dvrconfig: user " << name << " exists\n";
      return 1;
    }
  if (!store.AddUser(record)) {
    err << "dvrconfig: cannot store user " << name << '\n';
    return 1;
  }
  out << "added " << name << '\n';
  return 0;
}

int Remove(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 1) {
    err << "dvrconfig: user remove needs exactly one NAME\n";
    return 2;
  }
  if (!Store().RemoveUser(args[0])) {
    err << "dvrconfig: no user " << args[0] << '\n';
    return 1;
  }
  out << "removed " << args[0] << '\n';
  return 0;
}

}  // namespace

// "list" must stand alone; with further words it ends in the usage message and status 2. The other
// two handlers get the words without the command, so their args[0] is the NAME.
int RunUserCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() == 1 && args[0] == "list") return List(out);
  if (!args.empty() && args[0] == "add") return Add({args.begin() + 1, args.end()}, out, err);
  if (!args.empty() && args[0] == "remove") return Remove({args.begin() + 1, args.end()}, out, err);
  err << "dvrconfig: unknown user command" << (args.empty() ? "" : " '" + args[0] + "'")
      << " (user list | user add NAME [options] | user remove NAME)\n";
  return 2;
}

}  // namespace dvrconfig
