#include "common/records/program_arguments.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace dvr::records {

namespace {

bool InRange(int value, int low, int high) { return value >= low && value <= high; }

bool Valid(const JumpTime& t) {
  return InRange(t.year, 0, 9999) && InRange(t.month, 1, 12) && InRange(t.day, 1, 31) &&
         InRange(t.hour, 0, 23) && InRange(t.minute, 0, 59) && InRange(t.second, 0, 59) &&
         InRange(t.camera, 0, 99);
}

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

std::vector<std::string> ReplayArguments(const ReplayCommand& command) {
  std::vector<std::string> args;
  if (command.jump) args.push_back("/d" + *command.jump);
  if (command.user) args.push_back("/u" + *command.user);
  return args;
}

ReplayCommand ParseReplayArguments(const std::vector<std::string>& args) {
  ReplayCommand command;
  for (const std::string& arg : args) {
    const char letter = SwitchOf(arg);
    if (letter == 'd') command.jump = arg.substr(2, 16);
    if (letter == 'u') command.user = arg.substr(2, kMaxUserName);
  }
  return command;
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
    if (letter == 'a') command.cameraMask = static_cast<uint32_t>(std::strtoul(arg.c_str() + 2, nullptr, 16));
    if (letter == 'f') command.searchDatabase = true;
    if (letter == 'o') command.exportAllowed = arg.size() > 2 && arg[2] == '1';
  }
  return command;
}

}  // namespace dvr::records
