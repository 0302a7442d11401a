/*
 * Turns a command line into a recorder list or a finished burn. Parse fills an Options, or gives
 * an exit status that ends the run before the disc master is touched. RunBurnCommand then applies
 * the image settings, opens the master, counts its recorders, and either lists them or settles on
 * one. That recorder's space and the total size of the paths must pass CheckWrite before
 * RunBurnJob starts. The job's reports come back through StatusPrinter, which turns them into
 * lines on the output stream.
 */
#include "tools/dvrburn/burn_command.h"

#include <charconv>
#include <cstdio>
#include <optional>

#include "common/program_help.h"
#include "platform/disc/burn_job.h"
#include "platform/disc/entry_size.h"
#include "platform/disc/write_check.h"

namespace dvrburn {
namespace {

constexpr const char* kName = "dvrburn";

constexpr dvr::ProgramHelp kHelp = {
    kName,
    "usage: dvrburn --list\n"
    "       dvrburn [--recorder N | --image FILE] [--sectors N] [--folder CDFOLDER] PATH...\n"
    "\n"
    "Writes files and folders to a disc, as the disc writer's burn dialog does:\n"
    "each PATH (a file, or a folder with everything below it; Windows-style paths\n"
    "are read under the system folder) goes under the folder CDFOLDER of the disc\n"
    "(components joined by backslashes, e.g. \"DVR\\D\"; the root by default). The\n"
    "disc is ISO 9660 with Joliet names.\n"
    "\n"
    "  --list          prints the recorders, one a line: the optical drives (device\n"
    "                  path, vendor, product), then \"ISO image file\"\n"
    "  --recorder N    writes in recorder N of that list (0 by default)\n"
    "  --image FILE    writes the ISO image file FILE (the image recorder)\n"
    "  --sectors N     the image's capacity in 2048-byte sectors\n"
    "                  (default: disc.ini [Image] Sectors, else 360000)\n"
    "\n"
    "The checks of the dialog come first: the free space must exceed the total\n"
    "size, and every name (at most 31 characters, none of : ! \\ ; ' / * ? < > | \")\n"
    "and every CD-folder component must pass. Then the status lines of the burn\n"
    "are printed with the bar's position, the last one \"burning is completed\" or\n"
    "\"burning is failed\". A failed image file is removed.\n",
    "0 written (or listed), 1 refused or failed, 2 bad usage"};

// Takes the text only if the whole of it is a decimal number that fits 64 bits. "12x" leaves the
// end pointer short of the text's end, and "-1", an empty text or an overflow sets the error code.
bool Number(const std::string& text, uint64_t& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

struct Options {
  bool list = false;
  int recorder = 0;
  // Image and sectors are optional so that RunBurnCommand can tell an option left out, which keeps
  // the configured setting, from one that was given.
  std::optional<std::string> image;
  std::optional<uint64_t> sectors;
  std::string folder;
  std::vector<std::string> paths;
};

// Parses the arguments; the exit status of a refusal or help, or nullopt to go on.
std::optional<int> Parse(const std::vector<std::string>& args, Options& o) {
  // Arguments are judged from left to right, so a bad one ahead of a help argument is refused
  // before the help is reached.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (dvr::IsHelpArgument(a)) return dvr::PrintHelp(kHelp);
    if (a == "--list") {
      o.list = true;
      continue;
    }
    const bool takesValue =
        a == "--recorder" || a == "--image" || a == "--sectors" || a == "--folder";
    if (!takesValue) {
      // A leading dash marks an option, so a file named "-x" has to be passed as "./-x".
      if (!a.empty() && a[0] == '-') return dvr::UnknownArgument(kName, a);
      o.paths.push_back(a);
      continue;
    }
    if (i + 1 >= args.size()) return dvr::UsageError(kName, a + " needs a value");
    // The next word is taken as the value whatever it looks like, even if it starts with a dash.
    const std::string& value = args[++i];
    uint64_t n = 0;
    if (a == "--recorder") {
      // The bound is checked on the 64-bit number, so the cast to int below cannot cut off a huge
      // value.
      if (!Number(value, n) || n >= disc::kMaxRecorders)
        return dvr::UsageError(kName, "--recorder takes 0 to 9");
      o.recorder = static_cast<int>(n);
    } else if (a == "--sectors") {
      if (!Number(value, n)) return dvr::UsageError(kName, "--sectors takes a number");
      o.sectors = n;
    } else if (a == "--image") {
      o.image = value;
    } else {
      o.folder = value;
    }
  }
  if (o.list && !o.paths.empty()) return dvr::UsageError(kName, "--list takes no paths");
  if (!o.list && o.paths.empty()) return dvr::UsageError(kName, "no path to write");
  if (o.image && o.recorder != 0) return dvr::UsageError(kName, "--image or --recorder, not both");
  return std::nullopt;
}

// The status lines: one whenever the text or the bar's position changes.
class StatusPrinter {
 public:
  explicit StatusPrinter(std::ostream& out) : out_(out) {}
  void Report(int code, int n, int total) {
    // One report may give several steps. A step that lacks a position or a text keeps the previous
    // one, so a step that moves just the bar repeats the last text.
    for (const disc::StatusStep& step : disc::ShowStatus(code, n, total)) {
      const int position = step.position.value_or(position_);
      const std::string text = step.text.value_or(text_);
      if (position == position_ && text == text_) continue;
      position_ = position;
      text_ = text;
      char line[32];
      // The width of 3 lines the texts up: 0 gives "  0% " and 100 gives "100% ". The endl below
      // flushes, so progress shows while the burn runs.
      std::snprintf(line, sizeof line, "%3d%% ", position_);
      out_ << line << text_ << std::endl;
    }
  }

 private:
  std::ostream& out_;
  int position_ = 0;
  std::string text_;
};

}  // namespace

int RunBurnCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Options o;
  if (const std::optional<int> status = Parse(args, o)) return *status;
  disc::CDiscMaster master;
  if (o.image || o.sectors) {
    // The configured settings are read first and the options laid over them, so --sectors alone
    // keeps the configured file and --image alone keeps the configured capacity.
    disc::ImageRecorderSettings image = disc::ReadImageRecorderSettings();
    if (o.image) image.file = disc::NativeEntryPath(*o.image);
    if (o.sectors) image.sectors = *o.sectors;
    master.SetImageRecorder(image);
  }
  if (!master.Open()) {
    err << "dvrburn: the burning libraries cannot be used\n";
    return kExitFailed;
  }
  const int count = master.EnumRecorders();
  if (o.list) {
    for (int i = 0; i < count; ++i) {
      std::string name;
      master.GetRecorderName(i, &name);
      out << i << " " << name << "\n";
    }
    return kExitDone;
  }
  // The image recorder is the last one in the list, after the optical drives: with 2 drives the
  // count is 3 and its index is 2.
  const int recorder = o.image ? count - 1 : o.recorder;
  if (recorder >= count) {
    err << "dvrburn: there is no recorder " << recorder << " (see dvrburn --list)\n";
    return kExitFailed;
  }
  // Blocks starts at 0, so a query that stores nothing leaves no free space for the check.
  uint64_t blocks = 0, total = 0;
  master.GetTotalBlocks(&blocks, recorder);
  master.Close();
  for (const std::string& path : o.paths) total += disc::GetEntrySize(path);
  // An image of 358400 sectors gives 358400 * 2048 = 734003200 bytes, so a file of 5368709120
  // bytes is refused before the burn starts.
  const uint64_t free = blocks * disc::kBlockBytes;
  const disc::WriteCheck check = disc::CheckWrite(free, total, o.paths, o.folder);
  if (check != disc::WriteCheck::kReady) {
    err << "dvrburn: " << disc::WriteCheckMessage(check) << " (" << total << " bytes to write, "
        << free << " free)\n";
    return kExitFailed;
  }
  StatusPrinter printer(out);
  // The callback holds the printer by reference, so the printer has to stay alive while the job
  // reports.
  const disc::BurnOutcome outcome =
      disc::RunBurnJob(master, {recorder, o.paths, o.folder},
                       [&printer](int code, int n, int t) { printer.Report(code, n, t); });
  switch (outcome) {
    case disc::BurnOutcome::kCompleted:
      return kExitDone;
    case disc::BurnOutcome::kNoStorage:
      err << "dvrburn: " << disc::kNoStorageMessage << "\n";
      break;
    case disc::BurnOutcome::kNoDiscMaster:
      err << "dvrburn: the recorders cannot be opened\n";
      break;
    // Other outcomes add no message here and end with the failure status below.
    default:
      break;
  }
  return kExitFailed;
}

}  // namespace dvrburn
