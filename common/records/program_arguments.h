#pragma once
// The command lines the programs of the suite start each other with, built
// and read here by both sides, one argument per switch: a switch is a slash
// and a letter (either case), and its value is the rest of its argument, so
// a user name with a blank or the "/" of a POSIX path stays whole. Other
// arguments are skipped.
//   Replay, EventPlayer: "1" alone (a hand-over), or "/d" + the 16-character
//           jump text, "/u" + the user name
//   Sifter: "/a" + the camera mask in hexadecimal, "/f", "/o" + 1 or 0,
//           "/c" + the start camera, "/d" + a date (and time), "/p" + a folder
//   Journal: "/a" + the access text, "/d" + the data folder, "/f" + the file
//   Archiver: "/A" (capital, first) starts it hidden
// The jump text is year (4 digits), month, day, hour, minute, second and
// the 0-based camera (2 digits each); it is also the record a running
// playback program takes (dwData 0, 16 bytes).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dvr::records {

struct JumpTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  int camera = 0;
  bool operator==(const JumpTime&) const = default;
};

// Nullopt when a field is out of its range (year 0..9999, month 1..12, day
// 1..31, hour 0..23, minute and second 0..59, camera 0..99): the text is
// then not exactly 16 characters.
std::optional<std::string> JumpText(const JumpTime& time);
// Exactly 16 digits with every field in range.
std::optional<JumpTime> ParseJumpText(std::string_view text);
// The jump a playback program carries out: ParseJumpText, and a date that
// exists (no 31 April, 29 February only in a leap year) and a camera below 32.
std::optional<JumpTime> ParsePlaybackJump(std::string_view text);
inline constexpr int kJumpTextLength = 16;

struct ReplayCommand {
  std::optional<std::string> jump;  // the jump text as given
  std::optional<std::string> user;
  bool operator==(const ReplayCommand&) const = default;
};
inline constexpr size_t kMaxUserName = 99;
std::vector<std::string> ReplayArguments(const ReplayCommand& command);
// Switches in either letter case and any order; other letters are skipped;
// a jump keeps at most 16 characters, a user name at most 99.
ReplayCommand ParseReplayArguments(const std::vector<std::string>& args);

// "1" as the one argument: a hand-over start (no switches then).
bool IsHandOver(const std::vector<std::string>& args);
// The start mode of a playback program: 0 a plain start, 1 a hand-over or
// a jump, plus 2 with a user name.
int StartMode(const ReplayCommand& command, bool handOver);

// The clip window takes the same switches, each value up to 254 characters.
inline constexpr size_t kMaxSwitchValue = 254;
ReplayCommand ParseEventPlayerArguments(const std::vector<std::string>& args);

struct SifterCommand {
  uint32_t cameraMask = 0;
  bool searchDatabase = false;  // "/f"
  bool exportAllowed = false;   // "/o" with a value other than 0
  bool operator==(const SifterCommand&) const = default;
};
std::vector<std::string> SifterArguments(const SifterCommand& command);
SifterCommand ParseSifterArguments(const std::vector<std::string>& args);

// The search program's further switches.
struct SifterStart {
  std::optional<int> startCamera;           // "/c", decimal
  std::optional<std::string> date;          // "/d": YYYYMMDD[hhmmss], up to 19
  std::optional<std::string> backupFolder;  // "/p", up to 259
  bool operator==(const SifterStart&) const = default;
};
SifterStart ParseSifterStart(const std::vector<std::string>& args);

struct JournalCommand {
  std::optional<std::string> access;    // "/a"
  std::optional<std::string> folder;    // "/d"
  std::optional<std::string> fileName;  // "/f"
  bool operator==(const JournalCommand&) const = default;
};
JournalCommand ParseJournalArguments(const std::vector<std::string>& args);

// The backup program starts hidden when its first argument begins with a
// capital "/A"; "/a" or "-A" start it shown.
bool ArchiverStartsHidden(const std::vector<std::string>& args);

}  // namespace dvr::records
