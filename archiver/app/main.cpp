// Archiver: the backup program.

#include "archiver/app/archiver_app.h"
#include "common/program_help.h"
#include "common/records/program_arguments.h"
#include "platform/win/private_files.h"

namespace {

// The message number, its answers and the exit codes are written out here as plain text, so a
// change to them in the code has to be made in these strings by hand.
constexpr dvr::ProgramHelp kHelp{
    .name = "Archiver",
    .usage =
        "usage: Archiver [/A...] [--grab PNG]\n"
        "\n"
        "Copies recordings of the system folder into backup folders that the\n"
        "playback program opens: the volume files ticked in the window\n"
        "\"Vardo Backup\" go, with their day indexes, into one folder a drive\n"
        "(\"MB<stamp>\") under the target folder, or with a folder limit into\n"
        "numbered folders of at most that size (\"MB<stamp>_0\", ...).\n"
        "  /A...       (a capital A, first) starts in the notification area only\n"
        "  --grab PNG  saves a picture of the window once it is filled\n"
        "One copy runs; a second brings the first one's window forward. The window\n"
        "answers WM_ARCHIVER_QUERY (0x464) with 3 during a backup and 1 otherwise,\n"
        "  winmsg send \"Vardo Backup\" 0x464\n"
        "and keeps the same value in run/backup.state of the system folder (0 once\n"
        "it has ended). The status rows go to Backup_Manual.Wri in the program's\n"
        "folder. It does not end while a backup runs.\n",
    .exitCodes = "0 ended, 1 another copy runs, 2 bad usage.\n"};

}  // namespace

int main(int argc, char** argv) {
  // Runs before the arguments are read and the application is built, so the mode it sets already
  // holds for both.
  win::UsePrivateFileMode();
  dvr::DesktopArguments arguments;
  // A status that comes back, such as 2 for bad usage, becomes the exit code and no application is
  // built. Without one, the arguments are filled in and the start goes on.
  if (const auto status = dvr::ReadDesktopArguments(argc, argv, kHelp, arguments)) return *status;
  archiver::ArchiverOptions options;
  options.grabFile = arguments.grabFile;
  options.hidden = dvr::records::ArchiverStartsHidden(arguments.switches);
  // The options are moved into the application and must not be read afterwards. The application
  // object lives until Run returns its exit code.
  return archiver::CArchiverApp(std::move(options)).Run(argc, argv);
}
