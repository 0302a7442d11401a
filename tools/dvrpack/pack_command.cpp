/*
 * Carries out the list, extract and build commands on clip packages. RunPackCommand checks the
 * words and their number, then calls the one function for the command, which returns 0 or 1; bad
 * usage is answered before any package is touched. Reading goes through CPackageReader and writing
 * through CPackForge. While extracting, the reader reports to Report, which collects names in a
 * Progress for Extract to evaluate afterwards.
 */
#include "tools/dvrpack/pack_command.h"

#include <algorithm>
#include <filesystem>

#include "common/clip/pack_forge.h"
#include "common/clip/package_reader.h"
#include "common/program_help.h"

namespace dvrpack {
namespace {

namespace fs = std::filesystem;
using namespace clip::package;

constexpr const char* kName = "dvrpack";

constexpr dvr::ProgramHelp kHelp = {
    kName,
    "usage: dvrpack list PACKAGE\n"
    "       dvrpack extract PACKAGE FOLDER\n"
    "       dvrpack build PROGRAM PACKAGE FILE...\n"
    "\n"
    "Clip packages are one executable file: the extractor program followed by\n"
    "the packed files.\n"
    "  list     prints the entries in package order, one a line: the name, the\n"
    "           packed length and the unpacked size the builder noted\n"
    "  extract  unpacks every entry into FOLDER (last entry first); entries with\n"
    "           names that are not plain file names, or whose data is damaged,\n"
    "           are refused and named\n"
    "  build    writes PACKAGE from PROGRAM and the FILEs (stored by base name)\n",
    "0 done, 1 the package is refused or an entry failed, 2 bad usage"};

// Each text continues the sentence "dvrpack: PACKAGE ...", so it starts with a verb.
std::string Reason(int code) {
  switch (code) {
    case kOwnFileNotOpened: return "cannot be opened";
    case kNoTrailer: return "is not a clip package (no valid trailer)";
    case kNoEntries: return "holds no entries";
    case kOwnFileNotReopened: return "cannot be opened again";
    default: return "cannot be read (code " + std::to_string(code) + ")";
  }
}

// A name in started but not in done belongs to an entry that failed; Extract finds the failures by
// that difference.
struct Progress {
  std::ostream& out;
  std::vector<std::string> started, done;
};

int Report(int event, const void* pointer, void* user) {
  auto& p = *static_cast<Progress*>(user);
  // The percent event is dismissed before the pointer is read as an entry.
  if (event == kEventPercent) return 0;
  const std::string& name = static_cast<const tagPACKAGE_ENTRY*>(pointer)->name;
  if (event == kEventEntryStart) p.started.push_back(name);
  // Names are printed on completion only, so the output lists what was really extracted, in the
  // order of extraction.
  if (event == kEventEntryDone) {
    p.done.push_back(name);
    p.out << name << "\n";
  }
  return 0;
}

int List(const std::string& package, std::ostream& out, std::ostream& err) {
  CPackageReader reader(package);
  const int code = reader.Scan(package);
  if (code != kSuccess) {
    err << kName << ": " << package << " " << Reason(code) << "\n";
    return 1;
  }
  for (int i = 0; i < reader.GetCount(); ++i) {
    const tagPACKAGE_ENTRY e = reader.GetEntry(i);
    // The field called unused carries the unpacked size: a 20000-byte file shows 20000 in the last
    // column.
    out << e.name << "\t" << e.length << "\t" << e.unused << "\n";
  }
  return 0;
}

int Extract(const std::string& package, const std::string& folder, std::ostream& out,
            std::ostream& err) {
  CPackageReader reader(package);
  Progress progress{out, {}, {}};
  const int code = reader.ExtractAll(folder, Report, &progress);
  if (code == kSuccess) return 0;
  // Any code but kEntryFailed concerns the package as a whole and gets one message. With
  // kEntryFailed the failed entries are named one by one below, and the others stay extracted.
  if (code != kEntryFailed) {
    err << kName << ": " << package << " " << Reason(code) << "\n";
    return 1;
  }
  // The entries that failed: those that did not report their end.
  for (const std::string& name : progress.started)
    if (std::find(progress.done.begin(), progress.done.end(), name) == progress.done.end())
      err << kName << ": entry \"" << name << "\" refused or damaged, not extracted into "
          << folder << "\n";
  return 1;
}

int Build(const std::vector<std::string>& args, std::ostream& err) {
  CPackForge forge;
  forge.SetSourceName(args[1]);
  // args[0] is still the word "build", so PROGRAM is args[1], PACKAGE args[2] and the files start
  // at 3. The caller has made sure of at least four words.
  for (size_t i = 3; i < args.size(); ++i) forge.AddFile(args[i]);
  if (forge.PackForge(args[2])) return 0;
  err << kName << ": " << args[2] << " not written: " << forge.error() << "\n";
  return 1;
}

}  // namespace

int RunPackCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Looks at every word before choosing a command, so a help request works in any place. A file
  // whose name starts with '-' has to be given with a folder part, as "./-x"; a lone "-" passes.
  for (const std::string& a : args) {
    if (dvr::IsHelpArgument(a)) return dvr::PrintHelp(kHelp);
    if (a.size() > 1 && a[0] == '-') return dvr::UnknownArgument(kName, a);
  }
  if (args.empty()) return dvr::UsageError(kName, "name a command: list, extract or build");
  const std::string& command = args[0];
  if (command == "list" && args.size() == 2) return List(args[1], out, err);
  if (command == "extract" && args.size() == 3) return Extract(args[1], args[2], out, err);
  if (command == "build" && args.size() >= 4) return Build(args, err);
  // Reached by an unknown command or by a known one with the wrong number of words; the two get
  // different messages.
  if (command != "list" && command != "extract" && command != "build")
    return dvr::UnknownArgument(kName, command);
  return dvr::UsageError(kName, "wrong number of arguments for " + command);
}

}  // namespace dvrpack
