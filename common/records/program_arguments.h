#pragma once
// The command lines the recorder starts the playback and search programs
// with, built and read here by both sides, one argument per switch (so a
// user name with a blank or a "/" stays whole):
//   Replay: "/d" + the 16-character jump text, "/u" + the user name
//   Sifter: "/a" + the camera mask in hexadecimal, "/f", "/o" + 1 or 0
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

struct SifterCommand {
  uint32_t cameraMask = 0;
  bool searchDatabase = false;  // "/f"
  bool exportAllowed = false;   // "/o1"
  bool operator==(const SifterCommand&) const = default;
};
std::vector<std::string> SifterArguments(const SifterCommand& command);
SifterCommand ParseSifterArguments(const std::vector<std::string>& args);

}  // namespace dvr::records
