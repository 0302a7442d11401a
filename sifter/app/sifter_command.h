#pragma once
// The search program's command line and what it starts with: the camera
// mask, the start camera, the start date (and time), the database folder of
// a backup and the export right. One argument per switch (a slash and a
// letter in either case, the value the rest of the argument), so a folder
// with blanks stays one value and no value can carry another switch.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/systime.h"

namespace sifter::app {

struct SifterOptions {
  // "/a": hexadecimal, at most 9 digits and 32 bits. An empty or malformed
  // value allows no camera. The mask and the export right are trusted only between
  // programs of one user, who start each other.
  uint32_t cameraMask = 0;
  int startCamera = 0;          // "/c", 0-based
  std::string date;             // "/d": YYYYMMDD or YYYYMMDDhhmmss
  int startMode = 0;            // 1 "/p", 2 "/f": the later switch wins
  std::string backupFolder;     // "/p": the database folder searched
  bool exportRight = true;      // "/o": 0 withdraws Save, Print and the export
};

// Nullopt without "/a": the program then ends at once.
std::optional<SifterOptions> ParseSifterCommandLine(const std::vector<std::string>& args);

// The panels' start: the current time with its seconds cleared; a date of
// 8 digits gives that day at 00:00:00, one of 14 digits also the time of
// day, and only then is the frame dump shown. A date that does not read as
// a real day is ignored.
struct StartTime {
  win::SYSTEMTIME time{};
  bool withTime = false;
};
StartTime StartTimeOf(const std::string& date, const win::SYSTEMTIME& now);

// The cameras the lists offer: those below the channel count that the
// mask allows, 0-based.
std::vector<int> AllowedCameras(uint32_t mask, int channels);

// The camera selected at start: the given one when below the channel
// count, else 0.
int StartCameraOf(int camera, int channels);

}  // namespace sifter::app
