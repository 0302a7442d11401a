// Sifter (and Sifterm): the search program over the recorded video.

#include "common/program_help.h"
#include "platform/win/private_files.h"
#include "sifter/app/sifter_app.h"

namespace {

// Passed to ReadDesktopArguments below. The exit codes listed here are a promise about what main
// returns, so change the two together.
constexpr dvr::ProgramHelp kHelp{
    .name = "Sifter",
    .usage =
        "usage: Sifter /aMASK [/cCAMERA] [/dDATE] [/f] [/oRIGHT] [/pFOLDER] [--grab PNG]\n"
        "\n"
        "Searches one camera's recording for motion inside the areas drawn on its\n"
        "picture (the dialog \"Motion Sift\"), lists the hits, shows and plays them,\n"
        "saves, prints and bookmarks them and exports clips. A switch's value is the\n"
        "rest of its argument:\n"
        "  /aMASK      the cameras allowed, hexadecimal (bit i: camera i); required:\n"
        "              without it the program ends; an empty or malformed mask\n"
        "              allows none\n"
        "  /cCAMERA    the camera chosen at start, 0-based\n"
        "  /dDATE      YYYYMMDD, or YYYYMMDDhhmmss: then the picture the playback\n"
        "              program left in temp/c.tmp of the system folder is shown\n"
        "  /f          started by the recorder\n"
        "  /oRIGHT     0 withdraws Save, Print and the clip export (1 by default)\n"
        "  /pFOLDER    searches the database of that (backup) folder\n"
        "  --grab PNG  saves a picture of the window once it is up, then closes it\n"
        "One copy runs per program name (Sifter, Sifterm); a second start brings the\n"
        "first one's window forward. Both starts send WM_SEARCH_NOTICE (0x4CA) to\n"
        "the recorder's window \"DVR\".\n",
    .exitCodes = "0 closed, 1 another copy runs, 2 bad usage or no /a.\n"};

}  // namespace

int main(int argc, char** argv) {
  // Comes first, so that the mode is in force before anything below can create a file, such as the
  // --grab picture.
  win::UsePrivateFileMode();
  dvr::DesktopArguments arguments;
  // A returned status ends the program here, before the application object exists; otherwise
  // `arguments` has been filled in.
  if (const auto status = dvr::ReadDesktopArguments(argc, argv, kHelp, arguments)) return *status;
  // The name comes from argv[0], so the same program can run as Sifter or Sifterm, with one copy
  // allowed for each name.
  sifter::app::CSifterApp app(sifter::app::ProgramNameOf(argv[0]), arguments.switches, arguments.grabFile);
  const int code = app.Run(argc, argv);
  // Run has returned because another copy holds the name. The recorder is still told of this
  // second start, and the code is then passed on as the exit status.
  if (code == shell::kExitAlreadyRunning) sifter::app::NotifyRecorderOfSecondStart();
  return code;
}
