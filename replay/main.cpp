// Replay: the playback program.

#include "common/program_help.h"
#include "platform/win/paths.h"
#include "platform/win/private_files.h"
#include "replay/replay_app.h"

namespace {

// The sample jump text splits into four digits of year and two each for month, day, hour, minute,
// second and camera, 16 in all; its final 01 is the second camera, as cameras count from 0.
constexpr dvr::ProgramHelp kHelp{
    .name = "Replay",
    .usage =
        "usage: Replay [1 | /dJUMP] [/uUSER] [--grab PNG]\n"
        "\n"
        "Plays the recordings of the system folder in the window \"DVR Replay\".\n"
        "Without switches it asks for a user ID and password (a user with the\n"
        "search right). A switch's value is the rest of its argument:\n"
        "  /dJUMP      opens the recordings at JUMP: YYYYMMDDhhmmssCC, local time and\n"
        "              the camera counted from 0 (00..31), as the recorder sends it\n"
        "  /uUSER      runs for that user without asking the password (the other\n"
        "              programs of the suite start it so; only the owner of the\n"
        "              system folder can start it at all)\n"
        "  1           (alone) a hand-over start: no login, no camera until one\n"
        "  --grab PNG  saves a picture of the window after the start and after\n"
        "              every jump\n"
        "A running copy takes a jump text of 16 characters by WM_COPYDATA, e.g.\n"
        "  winmsg copydata \"DVR Replay\" 0 --text 2026032900010001\n"
        "A second start raises the running window and ends. One line on standard\n"
        "error says when it is up and when it has stopped.\n",
    .exitCodes = "0 stopped, 1 another copy runs, no login or no search right, 2 bad usage.\n"};

}  // namespace

// Turns the command line into options for the application object and hands control to it until the
// program ends.
int main(int argc, char** argv) {
  win::UsePrivateFileMode();
  replay::ReplayOptions options;
  dvr::DesktopArguments arguments;
  // A status ends the program here with that exit code, before the application object exists;
  // without one the start goes on with the arguments read.
  if (const auto status = dvr::ReadDesktopArguments(argc, argv, kHelp, arguments)) return *status;
  options.grabFile = arguments.grabFile;
  options.command = dvr::records::ParseReplayArguments(arguments.switches);
  // The same switches are read a second time, for the hand-over form, so the options carry both
  // answers.
  options.handOver = dvr::records::IsHandOver(arguments.switches);
  options.programFolder = win::ProgramFolder();
  // The options are moved into the application, so each field must be set above this line and not
  // read after it. The result of Run becomes the exit code.
  return replay::CReplayApp(std::move(options)).Run(argc, argv);
}
