#pragma once
// The picture on screen handed to the search program: the frame dump (a
// 64-byte search frame header, then the picture as 24-bit B G R with the
// bottom row first) and the search program's command line.

#include <QImage>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/win/systime.h"

namespace replay {

// The largest picture a dump carries (bytes of 24-bit data).
inline constexpr size_t kMaxDumpPicture = 1'622'016;

// Writes the dump, created anew without following a link and owner-only;
// false for a camera outside 0..31, an empty or too large picture, or a
// failed write (the file is then removed).
bool WriteFrameDump(const std::filesystem::path& path, const win::SYSTEMTIME& time, int camera,
                    const QImage& picture);

// "YYYYMMDDhhmmss".
std::string DumpTimeText(const win::SYSTEMTIME& time);

// The eight hexadecimal digits of a camera mask (bit i: camera i).
std::string CameraMaskText(uint32_t mask);

struct SifterLaunch {
  std::string timeText, cameraText, maskText;
  std::string database;
  bool exportRight = false;
};
// "/d…", "/c…", "/a…", "/p…", "/o1|0": one argument per switch.
std::vector<std::string> SifterLaunchArguments(const SifterLaunch& launch);

}  // namespace replay
