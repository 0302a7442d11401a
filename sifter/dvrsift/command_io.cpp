/*
 * Reads local times from text, prints a frame as one line, and copies an engine's results file to
 * a chosen name.
 */
#include "sifter/dvrsift/command_io.h"

#include <cstdio>
#include <filesystem>
#include <iostream>

namespace dvrsift {

bool ParseTime(std::string_view text, recstore::SYSTEMTIME& t) {
  int y, mo, d, h, mi, s = 0;
  // sscanf needs a terminated string, which a string_view does not promise. Text that stops after
  // the minutes gives n = 5 and s stays 0; on failure t is left alone.
  const std::string copy(text);
  const int n = std::sscanf(copy.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
  if (n < 5) return false;
  t = win::MakeSystemTime(y, mo, d, h, mi, s);
  return true;
}

void PrintFrame(const char* what, int64_t offset, const sifter::tagSEARCH_FRAME_HEADER& h, std::string_view text) {
  const recstore::SYSTEMTIME& t = h.time;
  std::printf("%s %04d-%02d-%02d %02d:%02d:%02d.%03d camera %d key %d offset %lld", what, t.wYear, t.wMonth,
              t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds, h.camera, h.keyFlag,
              static_cast<long long>(offset));
  if (!text.empty()) std::printf(": %.*s", static_cast<int>(text.size()), text.data());
  std::printf("\n");
}

int KeepResults(const sifter::CSearchEngine& engine, const std::string& keep) {
  if (keep.empty()) return 0;
  // With an error code, copy_file reports a failure here instead of throwing.
  std::error_code ec;
  std::filesystem::copy_file(engine.results().path(), keep, std::filesystem::copy_options::overwrite_existing, ec);
  if (!ec) return 0;
  std::cerr << "dvrsift: " << keep << ": " << ec.message() << "\n";
  return 1;
}

}  // namespace dvrsift
