/*
 * Reads the command line and then either prepares a new system folder or runs the recorder; the
 * result of the chosen path becomes the exit code. Arguments are checked from left to right, and
 * the first help request or bad argument ends the program before either path starts.
 */
#include <cstdio>
#include <string>
#include <string_view>

#include "common/program_help.h"
#include "platform/win/private_files.h"
#include "recorder/first_run.h"
#include "recorder/recorder_app.h"

namespace {

constexpr dvr::ProgramHelp kHelp{
    .name = "Recorder",
    .usage =
        "usage: Recorder\n"
        "       Recorder --first-run [--cameras 4|16]\n"
        "\n"
        "Without arguments: captures, shows and records every camera of the system\n"
        "folder's windows/halvane.dat until Ctrl+C, SIGTERM, a close message or the\n"
        "Exit button stops it; without a display it runs headless. One line on\n"
        "standard error says when it is up and when it has stopped.\n"
        "\n"
        "--first-run      prepares a new system folder and ends: halvane.dat for 4\n"
        "                 (default) or 16 simulated cameras, the recording drive D:,\n"
        "                 the administrator account (name from DVR_ADMIN_USER, default\n"
        "                 \"admin\"; password of 1 to 10 characters from\n"
        "                 DVR_ADMIN_PASSWORD, else asked on the terminal) and the\n"
        "                 visitor \"guest\". A folder that has halvane.dat stays as it is.\n"
        "--cameras 4|16   the number of simulated cameras of --first-run\n",
    .exitCodes =
        "0 stopped in order (or the first run done), 1 could not start, another copy\n"
        "runs, or the first run failed (it leaves nothing behind), 2 bad usage or no\n"
        "password for the first run.\n"};

}  // namespace

int main(int argc, char** argv) {
  win::UsePrivateFileMode();
  bool firstRun = false;
  // 0 means that --cameras was not given, which the check after the loop has to tell from a given
  // 4.
  int cameras = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (dvr::IsHelpArgument(arg)) return dvr::PrintHelp(kHelp);
    if (arg == "--first-run") {
      firstRun = true;
    } else if (arg == "--cameras") {
      // A missing value becomes "", which fails the next test like a wrong one; ++i keeps the
      // value from being read as an argument of its own.
      const std::string_view value = i + 1 < argc ? argv[++i] : "";
      if (value != "4" && value != "16") return dvr::UsageError(kHelp.name, "--cameras takes 4 or 16");
      cameras = value == "4" ? 4 : 16;
    } else {
      return dvr::UnknownArgument(kHelp.name, arg);
    }
  }
  // Checked after the loop, so that --cameras 16 and --first-run may come in either order.
  if (cameras != 0 && !firstRun) {
    return dvr::UsageError(kHelp.name, "--cameras goes with --first-run");
  }
  if (firstRun) return recorder::FirstRunMain(cameras != 0 ? cameras : 4);

  // No argument gets this far: each one has either ended the program or led to the first run.
  recorder::NoteFolderWithoutSettings();
  recorder::CRecorderApp app;
  return app.Run(argc, argv);
}
