// dvrlog: the records of an event log file, as the log viewer would list them.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "common/config/config_store.h"
#include "common/eventlog/log_reader.h"
#include "platform/win/paths.h"
#include "platform/win/private_files.h"
#include "tools/dvrlog/print_records.h"

using dvr::eventlog::IsPlausibleRecord;
using dvr::eventlog::ReadLogFile;

namespace {

constexpr const char* kUsage =
    "usage: dvrlog [--all] [--type CODE] [FILE]\n"
    "\n"
    "Prints the records of an event log file (404-byte records), one line each:\n"
    "  #N date time type=CODE mask=CAMERAS sub=N origin=N [source=..] [site=..] text=..\n"
    "FILE is a Windows-style path (C:\\RecorderLog.dat, under the system folder\n"
    "$DVR_ROOT) or a native one; without it, the recorder's LogFile from\n"
    "halvane.dat. The header block and blocks without a plausible date are\n"
    "skipped unless --all is given. --type prints only records of that type code.\n"
    "Exits 1 when the file cannot be read or ends in a partial record.\n";

}  // namespace

int main(int argc, char** argv) {
  win::UsePrivateFileMode();
  std::vector<std::string> args(argv + 1, argv + argc);
  bool all = false;
  bool byType = false;
  long type = 0;
  std::string file;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--help" || args[i] == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (args[i] == "--all") {
      all = true;
    } else if (args[i] == "--type" && i + 1 < args.size()) {
      char* end = nullptr;
      type = std::strtol(args[++i].c_str(), &end, 10);
      if (!end || *end) {
        std::cerr << "dvrlog: bad type code '" << args[i] << "'\n" << kUsage;
        return 2;
      }
      byType = true;
    } else if (!args[i].empty() && args[i][0] == '-') {
      std::cerr << "dvrlog: unknown option '" << args[i] << "'\n" << kUsage;
      return 2;
    } else if (file.empty()) {
      file = args[i];
    } else {
      std::cerr << kUsage;
      return 2;
    }
  }
  if (file.empty()) {
    dvr::config::CConfigStore store;
    store.SetFilePath("halvane.dat");
    store.LoadSystem();
    file = store.GetSystemRecord()->logFile;
  }
  auto path = win::ToNativePath(file);
  auto content = ReadLogFile(path);
  if (!content) {
    std::cerr << "dvrlog: cannot read " << path.string() << '\n';
    return 1;
  }
  for (size_t i = 0; i < content->blocks.size(); ++i) {
    const auto& record = content->blocks[i];
    if (!all && !IsPlausibleRecord(record)) continue;
    if (byType && record.typeCode != type) continue;
    dvrlog::PrintRecord(std::cout, i, record);
  }
  if (content->trailingBytes) {
    std::cerr << "dvrlog: " << path.string() << " ends in a partial record of "
              << content->trailingBytes << " bytes\n";
    return 1;
  }
  return 0;
}
