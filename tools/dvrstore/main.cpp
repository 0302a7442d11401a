// dvrstore: an offline check of the recorded-video database, like fsck.
#include <stdlib.h>

#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "common/program_help.h"
#include "platform/recstore/disk_files.h"
#include "platform/recstore/store_check.h"
#include "platform/recstore/store_writer.h"
#include "platform/win/paths.h"

namespace {

// main returns these exit codes, with one addition: a --repair refused because a recorder is
// writing also ends with 1.
constexpr const char* kUsage =
    "usage: dvrstore check [--repair] [--root DIR | FOLDER...]\n"
    "\n"
    "Checks the recorded-video database's disk files: the disk list and each\n"
    "disk's header, every volume header and its complement, every record's\n"
    "length, tag and checksum, the per-camera chains and minute tables, the\n"
    "links between volumes, and every day-index slot down to the frames it\n"
    "names. Prints one line for each problem, naming the file.\n"
    "\n"
    "Without FOLDER the disks of the disk list C:\\MP4DBINFO.dat of the system\n"
    "folder ($DVR_ROOT, or DIR with --root) are checked. A FOLDER is a drive's\n"
    "M4DATA folder, a folder holding one, or a backup folder (Windows-style\n"
    "paths are read under the system folder).\n"
    "\n"
    "--repair does what the recorder's recovery does (the volume being written\n"
    "is cut behind its last whole record), cuts bytes behind a finished\n"
    "volume's end, clears day-index slots that name nothing and enters minute\n"
    "tables missing from the day indexes; then it checks again. It refuses to\n"
    "run while a recorder writes the database.\n"
    "\n"
    "Exits 0 when no problem is found, 1 when problems are (left), 2 on a usage\n"
    "error.\n";

// Turns a FOLDER argument into the folder to check. A folder that holds the disk header file
// itself is taken as it stands; otherwise its data subfolder is entered if there is one. So both a
// drive's root and its data folder lead to the same place.
std::filesystem::path DataFolder(const std::string& argument) {
  std::filesystem::path folder = win::ToNativePath(argument);
  // With the error_code overloads a path that can't be examined counts as absent instead of
  // throwing; the converted path is then returned unchanged and left to the check.
  std::error_code ec;
  if (!std::filesystem::exists(folder / recstore::kDiskInfoName, ec) &&
      std::filesystem::is_directory(folder / recstore::kDataFolder, ec))
    folder /= recstore::kDataFolder;
  return folder;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Help is searched for before anything else is judged, so "check --bogus --help" prints the
  // usage and exits 0.
  for (const std::string& a : args)
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    }
  if (args.empty()) return dvr::UsageError("dvrstore", "no command given");
  if (args[0] != "check") return dvr::UnknownArgument("dvrstore", args[0]);
  bool repair = false;
  // Kept as text until the loop ends, so a --root given after a FOLDER still decides where that
  // folder is looked up.
  std::vector<std::string> folders;
  for (size_t i = 1; i < args.size(); ++i) {
    // A --root in last place has no value, fails the second condition and ends in the '-' branch
    // as an unknown argument.
    if (args[i] == "--repair") {
      repair = true;
    } else if (args[i] == "--root" && i + 1 < args.size()) {
      ::setenv("DVR_ROOT", args[++i].c_str(), 1);
      // The variable has just changed, so paths worked out from its earlier value must be dropped
      // before the folders are resolved.
      win::ResetPathCache();
    } else if (!args[i].empty() && args[i][0] == '-') {
      return dvr::UnknownArgument("dvrstore", args[i]);
    } else {
      folders.push_back(args[i]);
    }
  }
  // Collects what goes wrong while the disk list is read. CheckStore returns a report of its own,
  // so this one is merged into it afterwards.
  recstore::CheckReport listed;
  std::vector<std::filesystem::path> paths;
  if (folders.empty()) {
    paths = recstore::ListedDiskFolders(listed);
  } else {
    for (const std::string& f : folders) paths.push_back(DataFolder(f));
  }
  // Asked after the options are read, so --root already applies. A plain check goes on with a
  // warning on stderr, while a repair would change files under the recorder's hands and is
  // refused.
  if (recstore::StoreWriter::WriterRuns()) {
    if (repair) {
      std::cerr << "dvrstore: a recorder writes this database; stop it before --repair\n";
      return 1;
    }
    std::cerr << "dvrstore: a recorder writes this database: its newest volume may show "
                 "writes in progress\n";
  }
  recstore::CheckReport report = recstore::CheckStore(paths, repair);
  // The disk list's problems go in front, so they print first and count in the total below.
  report.problems.insert(report.problems.begin(), listed.problems.begin(), listed.problems.end());
  for (const std::string& line : report.repairs) std::cout << "repaired: " << line << '\n';
  for (const std::string& line : report.problems) std::cout << line << '\n';
  std::cout << "dvrstore: " << paths.size() << " disk folders, " << report.volumes << " volumes, "
            << report.frames << " frames, " << report.daySlots << " day-index slots: ";
  if (report.Clean()) {
    std::cout << "no problem found\n";
    return 0;
  }
  std::cout << report.problems.size() << (report.problems.size() == 1 ? " problem\n" : " problems\n");
  return 1;
}
