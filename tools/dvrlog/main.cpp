// dvrlog: the records of an event log file, as the log viewer would list them.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "common/config/config_store.h"
#include "common/eventlog/log_reader.h"
#include "common/program_help.h"
#include "platform/win/paths.h"
#include "platform/win/private_files.h"
#include "tools/dvrlog/log_type_names.h"
#include "tools/dvrlog/print_records.h"

using dvr::eventlog::IsPlausibleRecord;
using dvr::eventlog::ReadLogFile;

namespace {

constexpr dvr::ProgramHelp kHelp{
    .name = "dvrlog",
    .usage =
        "usage: dvrlog [--all] [--type NAME|CODE] [FILE]\n"
        "\n"
        "Prints the records of an event log file (404-byte records), one line each:\n"
        "  #N date time NAME type=CODE mask=CAMERAS sub=N origin=N [source=..] [site=..] text=..\n"
        "NAME is the record type's name: SYSTEM (101), SENSOR/RELAY (102), MOTION\n"
        "(103), USER (104), LOSS (105), DISK (106), ETC (107), else \"-\". FILE is a\n"
        "Windows-style path (C:\\RecorderLog.dat, under the system folder) or a\n"
        "native one; without it, the recorder's LogFile from halvane.dat. The header\n"
        "block and blocks without a plausible date are skipped unless --all is given.\n"
        "--type prints only records of that type, by name (any letter case) or code.\n",
    .exitCodes =
        "0 done, 1 the file cannot be read or ends in a partial record, 2 bad usage.\n"};

// Why a file could not be read: the system's reason.
std::string ReadFailure(const std::filesystem::path& path) {
  // Opens the file a second time just to learn the reason. errno is cleared first so that an older
  // error is not reported, and copied at once before later calls can change it. A directory can
  // open without an error and fail only on reading, hence the separate check.
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  const int error = errno;
  if (!in) return error != 0 ? std::strerror(error) : "cannot open it";
  if (std::filesystem::is_directory(path)) return std::strerror(EISDIR);
  return "read error";
}

}  // namespace

int main(int argc, char** argv) {
  win::UsePrivateFileMode();
  std::vector<std::string> args(argv + 1, argv + argc);
  bool all = false;
  std::optional<int32_t> type;
  std::string file;
  // Arguments are handled from left to right, and the first help request or error ends the run.
  for (size_t i = 0; i < args.size(); ++i) {
    if (dvr::IsHelpArgument(args[i])) {
      return dvr::PrintHelp(kHelp);
    } else if (args[i] == "--all") {
      all = true;
    } else if (args[i] == "--type") {
      if (i + 1 >= args.size()) return dvr::UsageError(kHelp.name, "--type needs a NAME or CODE");
      // The increment consumes the value, so args[i] in the next line is already the value and not
      // "--type".
      type = dvrlog::TypeCodeOf(args[++i]);
      if (!type) return dvr::UsageError(kHelp.name, "unknown record type '" + args[i] + "'");
    } else if (!args[i].empty() && args[i][0] == '-') {
      return dvr::UnknownArgument(kHelp.name, args[i]);
    } else if (file.empty()) {
      file = args[i];
    } else {
      return dvr::UsageError(kHelp.name, "one FILE only, not also '" + args[i] + "'");
    }
  }
  // Without a FILE the log's name comes from the configuration, which needs the system folder; a
  // missing one is reported here before the store is loaded.
  if (file.empty()) {
    if (!std::filesystem::exists(win::SystemRootPath())) {
      std::cerr << "dvrlog: there is no system folder " << win::SystemRootPath().string()
                << " (DVR_ROOT); name a FILE or prepare one with Recorder --first-run\n";
      return 1;
    }
    dvr::config::CConfigStore store;
    store.SetFilePath("halvane.dat");
    store.LoadSystem();
    file = store.GetSystemRecord()->logFile;
  }
  // A typed FILE and the configured name take the same conversion, so both may be Windows-style
  // paths.
  auto path = win::ToNativePath(file);
  auto content = ReadLogFile(path);
  if (!content) {
    std::cerr << "dvrlog: cannot read " << path.string() << ": " << ReadFailure(path) << '\n';
    return 1;
  }
  // The index counts every block, skipped ones too, so #N is the block's place in the file
  // whatever the filters. With --type 101 and a header, a MOTION and a SYSTEM block, the only line
  // starts with "#2".
  for (size_t i = 0; i < content->blocks.size(); ++i) {
    const auto& record = content->blocks[i];
    if (!all && !IsPlausibleRecord(record)) continue;
    if (type && record.typeCode != *type) continue;
    dvrlog::PrintRecord(std::cout, i, record);
  }
  // Checked after the loop so that the whole records are printed even when the file ends in a
  // partial one; only the exit status and the message tell of it.
  if (content->trailingBytes) {
    std::cerr << "dvrlog: " << path.string() << " ends in a partial record of "
              << content->trailingBytes << " bytes\n";
    return 1;
  }
  return 0;
}
