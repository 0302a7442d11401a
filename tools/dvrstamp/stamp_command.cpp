/*
 * Prints the export stamp of each file named on the command line and sums up the outcome in the
 * exit status. The arguments are all checked first, then each file is read whole, handed to the
 * stamp reader and reported in turn. A file that fails does not stop the loop; it only sets the
 * status to 1, which later good files do not reset. Reports go to out, and files that cannot be
 * opened are named on err.
 */
#include "tools/dvrstamp/stamp_command.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "common/clip/file_stamp.h"
#include "common/program_help.h"

namespace dvrstamp {
namespace {

constexpr const char* kName = "dvrstamp";

constexpr dvr::ProgramHelp kHelp = {
    kName,
    "usage: dvrstamp FILE...\n"
    "\n"
    "Reads the export stamp that exported pictures (JPEG) and AVI files carry at\n"
    "their end and prints, per file: the kind, when it was exported, when its\n"
    "pictures were recorded, the camera (from 1), the camera and site names, the\n"
    "installation id, owner and organisation, and for a JPEG whether the check\n"
    "sums agree with the picture bytes (\"check: matches\" or \"check: DIFFERS\";\n"
    "an AVI stamp has no check sums: \"check: none\").\n"
    "\n"
    "The stamp is obfuscation with fixed constants, not authentication: it says\n"
    "where a file came from, but anyone can forge a stamp that checks out.\n",
    "0 every file holds a stamp whose check (if any) matches, 1 a file without a\n"
    "stamp, unreadable, or whose check differs, 2 bad usage"};

// Prints the fields as stored, with no time zone conversion, padded with zeros: a second of 7
// becomes "07".
std::string Time(const clip::stamp::StampTime& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", t.year, t.month, t.day,
                t.hour, t.minute, t.second);
  return text;
}

}  // namespace

int RunStampCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Runs before any file is opened, so a wrong option after good file names still prints no
  // report. The first help or unknown option decides the result. A lone "-" passes as a file name,
  // not as standard input.
  for (const std::string& a : args) {
    if (dvr::IsHelpArgument(a)) return dvr::PrintHelp(kHelp);
    if (a.size() > 1 && a[0] == '-') return dvr::UnknownArgument(kName, a);
  }
  if (args.empty()) return dvr::UsageError(kName, "name at least one file");

  int status = 0;
  for (const std::string& path : args) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      err << kName << ": " << path << ": cannot be read\n";
      status = 1;
      continue;
    }
    const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>()};
    const auto stamp = clip::stamp::ReadStamp(file);
    if (!stamp) {
      // A file without a stamp is a result, so it goes to out with the reports, yet it still makes
      // the status 1.
      out << path << ": no stamp\n";
      status = 1;
      continue;
    }
    const auto& f = stamp->fields;
    out << path << ": " << (stamp->jpeg ? "JPEG" : "AVI") << " stamp\n"
        << "  exported: " << Time(f.exported) << "\n"
        << "  recorded: " << Time(f.recorded) << "\n"
        << "  camera: " << f.camera << "\n"
        << "  camera name: " << f.cameraName << "\n"
        << "  site name: " << f.siteName << "\n"
        << "  installation: " << f.productId << "\n"
        << "  owner: " << f.owner << "\n"
        << "  organisation: " << f.organisation << "\n";
    // The kind is tested first because checkMatches means something for a JPEG only; an AVI stamp
    // leaves the status as it was.
    if (!stamp->jpeg) {
      out << "  check: none\n";
    } else if (stamp->checkMatches) {
      out << "  check: matches\n";
    } else {
      out << "  check: DIFFERS\n";
      status = 1;
    }
  }
  return status;
}

}  // namespace dvrstamp
