// START: the configurator of a new installation.

#include <string_view>

#include "common/program_help.h"
#include "platform/win/private_files.h"
#include "setup/start/start_app.h"

namespace {

// The codes 0 and 1 in this text must agree with CStartApp::ExitInstance.
constexpr dvr::ProgramHelp kHelp{
    .name = "START",
    .usage =
        "usage: START [A]\n"
        "\n"
        "Sets up the system folder in one dialog: the administrator account and the\n"
        "visitor account, and on two pages the capture board (channels, video system,\n"
        "live-video card, sensors, relays) and the network ports and watchdog of\n"
        "windows/halvane.dat. With A only the accounts are set. When accounts exist an\n"
        "administrator logs in first. The visitor's name and password are prefilled\n"
        "from DVR_VISITOR_NAME (\"guest\" when unset) and DVR_VISITOR_PASSWORD (when\n"
        "unset the visitor gets a random password nobody is told).\n",
    .exitCodes = "0 saved, 1 left without saving, 2 bad usage.\n"};

}  // namespace

int main(int argc, char** argv) {
  // Comes first so that the mode is set before the application opens or writes a file.
  win::UsePrivateFileMode();
  setup::StartMode mode = setup::StartMode::kFull;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Help is seen only if no argument before it was refused: "START A" followed by a help
    // argument stops at the "A", because argc is then 3.
    if (dvr::IsHelpArgument(arg)) return dvr::PrintHelp(kHelp);
    // "A" counts only as the sole argument; "START A A" falls through and is refused as unknown on
    // the first pass.
    if (arg == "A" && argc == 2) {
      mode = setup::StartMode::kAccountsOnly;
      continue;
    }
    return dvr::UnknownArgument("START", arg);
  }
  return setup::CStartApp(mode).Run(argc, argv);
}
