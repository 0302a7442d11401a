/*
 * Builds the switch arguments that start the playback and search programs, and reads back those
 * and the ones for the clip, journal and backup programs. The switch parsers walk the list, let
 * SwitchOf pick the letter and ValueOf cut out the value; a repeated value switch overwrites the
 * earlier one. Jump text stays a plain string on that path, and becomes a checked time only
 * through ParseJumpText or ParsePlaybackJump.
 */
#include "common/records/program_arguments.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace dvr::records {

namespace {

bool InRange(int value, int low, int high) { return value >= low && value <= high; }

// These bounds keep each field within its printed width and without a sign, which is what makes
// the text of JumpText exactly 16 characters. The day is not matched to the month, so 31 April
// passes here.
bool Valid(const JumpTime& t) {
  return InRange(t.year, 0, 9999) && InRange(t.month, 1, 12) && InRange(t.day, 1, 31) &&
         InRange(t.hour, 0, 23) && InRange(t.minute, 0, 59) && InRange(t.second, 0, 59) &&
         InRange(t.camera, 0, 99);
}

// Checks neither bounds nor characters, so the caller must have done both. "2026" grows as 2, 20,
// 202, 2026.
int Digits(std::string_view text, size_t from, size_t count) {
  int value = 0;
  for (size_t i = from; i < from + count; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

// The switch letter (lower case) of an argument "/x...", else 0.
char SwitchOf(const std::string& arg) {
  if (arg.size() < 2 || arg[0] != '/' || !std::isalpha(static_cast<unsigned char>(arg[1]))) return 0;
  return static_cast<char>(std::tolower(static_cast<unsigned char>(arg[1])));
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// The value of a switch argument: the rest of it, at most `limit` characters.
std::string ValueOf(const std::string& arg, size_t limit) { return arg.substr(2, limit); }

}  // namespace

std::optional<std::string> JumpText(const JumpTime& t) {
  if (!Valid(t)) return std::nullopt;
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second, t.camera);
  return std::string(text);
}

std::optional<JumpTime> ParseJumpText(std::string_view text) {
  if (text.size() != 16) return std::nullopt;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
  }
  const JumpTime t{Digits(text, 0, 4),  Digits(text, 4, 2),  Digits(text, 6, 2), Digits(text, 8, 2),
                   Digits(text, 10, 2), Digits(text, 12, 2), Digits(text, 14, 2)};
  if (!Valid(t)) return std::nullopt;
  return t;
}

std::optional<JumpTime> ParsePlaybackJump(std::string_view text) {
  std::optional<JumpTime> t = ParseJumpText(text);
  // The order matters: t must hold a value before its fields are read, and DaysInMonth indexes a
  // table with a month that ParseJumpText has already limited to 1..12. Year 0 passes there but is
  // refused here.
  if (!t || t->year < 1 || t->day > DaysInMonth(t->year, t->month) || t->camera >= 32) {
    return std::nullopt;
  }
  return t;
}

std::vector<std::string> ReplayArguments(const ReplayCommand& command) {
  std::vector<std::string> args;
  if (command.jump) args.push_back("/d" + *command.jump);
  if (command.user) args.push_back("/u" + *command.user);
  return args;
}

namespace {

ReplayCommand ParseJumpAndUser(const std::vector<std::string>& args, size_t jumpLimit, size_t userLimit) {
  ReplayCommand command;
  if (IsHandOver(args)) return command;
  for (const std::string& arg : args) {
    const char letter = SwitchOf(arg);
    // A letter from SwitchOf means the argument has at least two characters, so the substr(2) in
    // ValueOf cannot throw. A bare "/d" stores an empty string, which still counts as a jump.
    if (letter == 'd') command.jump = ValueOf(arg, jumpLimit);
    if (letter == 'u') command.user = ValueOf(arg, userLimit);
  }
  return command;
}

}  // namespace

bool IsHandOver(const std::vector<std::string>& args) { return args.size() == 1 && args[0] == "1"; }

int StartMode(const ReplayCommand& command, bool handOver) {
  // Presence counts, not content: "/d" with "/uX" gives 1 + 2 = 3 although the jump is empty.
  return (handOver || command.jump ? 1 : 0) + (command.user ? 2 : 0);
}

ReplayCommand ParseReplayArguments(const std::vector<std::string>& args) {
  return ParseJumpAndUser(args, kJumpTextLength, kMaxUserName);
}

ReplayCommand ParseEventPlayerArguments(const std::vector<std::string>& args) {
  return ParseJumpAndUser(args, kMaxSwitchValue, kMaxSwitchValue);
}

std::vector<std::string> SifterArguments(const SifterCommand& command) {
  char mask[16];
  std::snprintf(mask, sizeof mask, "/a%x", command.cameraMask);
  std::vector<std::string> args{mask};
  if (command.searchDatabase) args.push_back("/f");
  args.push_back(command.exportAllowed ? "/o1" : "/o0");
  return args;
}

SifterCommand ParseSifterArguments(const std::vector<std::string>& args) {
  SifterCommand command;
  for (const std::string& arg : args) {
    const char letter = SwitchOf(arg);
    // strtoul stops at the first character that is not a hexadecimal digit, so "/aFfz" gives 0xFF
    // and a bare "/a" gives 0.
    if (letter == 'a') command.cameraMask = static_cast<uint32_t>(std::strtoul(ValueOf(arg, 9).c_str(), nullptr, 16));
    if (letter == 'f') command.searchDatabase = true;
    if (letter == 'o') command.exportAllowed = std::strtol(ValueOf(arg, 9).c_str(), nullptr, 10) != 0;
  }
  return command;
}

// Reads letters that ParseSifterArguments skips, so both can run over the same list.
SifterStart ParseSifterStart(const std::vector<std::string>& args) {
  SifterStart start;
  for (const std::string& arg : args) {
    const char letter = SwitchOf(arg);
    // A bare "/c" gives camera 0, while without the switch the field stays empty.
    if (letter == 'c') start.startCamera = static_cast<int>(std::strtol(ValueOf(arg, 9).c_str(), nullptr, 10));
    if (letter == 'd') start.date = ValueOf(arg, 19);
    if (letter == 'p') start.backupFolder = ValueOf(arg, 259);
  }
  return start;
}

JournalCommand ParseJournalArguments(const std::vector<std::string>& args) {
  JournalCommand command;
  for (const std::string& arg : args) {
    const char letter = SwitchOf(arg);
    if (letter == 'a') command.access = ValueOf(arg, kMaxSwitchValue);
    if (letter == 'd') command.folder = ValueOf(arg, kMaxSwitchValue);
    if (letter == 'f') command.fileName = ValueOf(arg, kMaxSwitchValue);
  }
  return command;
}

bool ArchiverStartsHidden(const std::vector<std::string>& args) {
  // Compares the text directly because SwitchOf would fold the case; the empty test must come
  // before args[0].
  return !args.empty() && args[0].starts_with("/A");
}

}  // namespace dvr::records
