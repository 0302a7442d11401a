// EventPlayer: the clip window, one camera's recording around one moment.

#include "common/program_help.h"
#include "eventplayer/event_player_app.h"
#include "platform/win/private_files.h"

namespace {

// The texts handed to ReadDesktopArguments. The limits quoted here (16 characters, 32 cameras, ten
// speeds) are plain text and have to be kept in step with the code by hand. In the sample jump the
// last two digits, 00, choose the entry CAM1.
constexpr dvr::ProgramHelp kHelp{
    .name = "EventPlayer",
    .usage =
        "usage: EventPlayer [1 | /dJUMP] [/uUSER] [--grab PNG]\n"
        "\n"
        "Shows one camera's recording of the system folder around a moment in the\n"
        "window \"Clip Window\", with steps and play forward and backward at ten\n"
        "speeds. A switch's value is the rest of its argument:\n"
        "  /dJUMP      opens camera CC at JUMP: YYYYMMDDhhmmssCC, local time and the\n"
        "              camera counted from 0 (below 32 and the channel count)\n"
        "  /uUSER      shows the cameras of that user's camera mask; without a user,\n"
        "              or with one the user store does not know, no camera is shown\n"
        "  1           (alone) started for a jump without a jump text\n"
        "  --grab PNG  saves a picture of the window after every jump\n"
        "A running copy takes a jump text of 16 characters by WM_COPYDATA (a longer\n"
        "record is cut to 16), e.g.\n"
        "  winmsg copydata \"Clip Window\" 0 --text 2026032900010000\n"
        "Further copies run too, without the window title: jumps go to the first.\n"
        "One line on standard error says when it is up and when it has stopped.\n",
    .exitCodes = "0 stopped, 2 bad usage.\n"};

}  // namespace

int main(int argc, char** argv) {
  // Called first, so that it is in effect before the window can write a --grab picture.
  win::UsePrivateFileMode();
  eventplayer::EventPlayerOptions options;
  dvr::DesktopArguments arguments;
  // A status means the program ends here with that exit code, before any window is built; an empty
  // one means carry on.
  if (const auto status = dvr::ReadDesktopArguments(argc, argv, kHelp, arguments)) return *status;
  options.grabFile = arguments.grabFile;
  options.command = dvr::records::ParseEventPlayerArguments(arguments.switches);
  // Read from the same switches as the command; StartUp looks at it only when the command holds no
  // jump.
  options.handOver = dvr::records::IsHandOver(arguments.switches);
  return eventplayer::CEventPlayerApp(std::move(options)).Run(argc, argv);
}
