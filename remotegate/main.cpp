// RemoteGate: the recorder's network server.

#include <cstdio>

#include "common/program_help.h"
#include "remotegate/rgate_app.h"

namespace {

constexpr dvr::ProgramHelp kHelp{
    .name = "RemoteGate",
    .usage =
        "usage: RemoteGate\n"
        "\n"
        "The network server: remote clients log in on the main port (NETPORT1 of\n"
        "section [System] in windows/halvane.dat, default 3000) while RemoteNetUse\n"
        "is 1 there; with RemoteNetUse 0 it stays idle and opens no port. The\n"
        "recorder starts it (and starts it again when it ends) while RemoteNetUse\n"
        "is 1. One copy runs per system folder; Ctrl+C or SIGTERM stops it. One\n"
        "line on standard error says each port it listens on, and when it stopped.\n",
    .exitCodes = "0 stopped, 1 another copy runs or it could not start, 2 bad usage.\n"};

}  // namespace

int main(int argc, char** argv) {
  // The loop body returns on its first pass: the program takes no arguments, so the first one is
  // either a help request or a usage error, and later ones are not looked at.
  for (int i = 1; i < argc; ++i) {
    if (dvr::IsHelpArgument(argv[i])) return dvr::PrintHelp(kHelp);
    return dvr::UnknownArgument(kHelp.name, argv[i]);
  }
  // The application object is a temporary, so it is destroyed before the line below reports the
  // stop.
  const int status = rgate::CRemoteGateApp().Run(argc, argv);
  // A copy that gave way to a running one stays quiet here; any other status, failures included,
  // prints the line.
  if (status != shell::kExitAlreadyRunning) std::fprintf(stderr, "RemoteGate: stopped\n");
  return status;
}
