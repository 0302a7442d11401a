// m4sim-ctl: steers the simulated MPEG-4 capture board of a running program
// (raise a sensor, cut a camera's video, start motion in a region) and shows
// its state.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/boards/m4sim_client.h"
#include "platform/win/paths.h"
#include "platform/win/private_files.h"

namespace {

constexpr const char* kUsage =
    "usage: m4sim-ctl [--socket PATH] COMMAND [ARGUMENTS...]\n"
    "Steers the simulated capture board of the program running on the system\n"
    "folder ($DVR_ROOT); the board listens on <system folder>/run/m4sim.sock\n"
    "while it is open. Cameras are numbered from 1, as the recorder's window\n"
    "shows them; sensor inputs from 0 to 31 and boards from 0.\n"
    "\n"
    "commands:\n"
    "  status                           board and camera state (with each\n"
    "                                   camera's colour values)\n"
    "  relays                           the relay outputs as a 16-bit word\n"
    "  sensor <input 0-31> on|off       raise or clear a sensor input\n"
    "  sensors <word>                   set all 32 inputs (bit clear: active)\n"
    "  loss <camera> on|off             cut or restore a camera's video\n"
    "  motion <camera> <x> <y> <w> <h>  motion in a region (picture pixels): the\n"
    "                                   board reports it and a patch moves there\n"
    "                                   in the camera's pictures\n"
    "  motion <camera> off              no more motion\n"
    "  fault <board>                    the board reports a fault\n"
    "  refuse on|off                    refuse preview layout changes\n"
    "  horn                             the 16 speaker outputs ('1' on), while\n"
    "                                   the speaker-out board is open\n"
    "\n"
    "Exits 0 when the board answered OK, 1 otherwise, 2 on an unknown option.\n";

// Prints the first word of the state file in the run directory, without using the control socket.
// A missing file and an empty one both fail the read and are reported as a closed board.
int ShowHorn() {
  std::ifstream in(win::RunDirectory() / "horn.state");
  std::string state;
  if (!(in >> state)) {
    std::fprintf(stderr,
                 "m4sim-ctl: the speaker-out board is not open; the recorder opens it when "
                 "SPEAKOUT=1 in section [System] of windows/halvane.dat (and [Horn] Boards "
                 "of m4sim.ini is 1 or more)\n");
    return 1;
  }
  std::printf("%s\n", state.c_str());
  return 0;
}

// Prints the message and hands the status back, so that callers can return the call itself: 2 for
// a bad option, 1 for a missing command.
int WrongCommandLine(const char* what, int status) {
  std::fprintf(stderr, "m4sim-ctl: %s (see m4sim-ctl --help)\n", what);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  win::UsePrivateFileMode();
  std::filesystem::path socket;
  int i = 1;
  // Options count only in front of the command. In "status --help" the second word is part of the
  // command and is sent to the board.
  if (i < argc && (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h"))) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (i < argc && !std::strcmp(argv[i], "--socket")) {
    if (i + 1 >= argc) return WrongCommandLine("--socket needs a path", 2);
    socket = argv[i + 1];
    i += 2;
  }
  if (i >= argc) return WrongCommandLine("no command given", 1);
  // Looks at the first word alone, so a later negative number, as in "motion 1 -5 0 8 8", goes
  // through to the board for its answer.
  if (argv[i][0] == '-') {
    const std::string what = std::string("unknown option ") + argv[i];
    return WrongCommandLine(what.c_str(), 2);
  }
  // Joins the remaining arguments with single spaces into one request line, such as "loss 2 on".
  // Words and ranges are not checked here; the board's reply decides.
  std::string command;
  for (; i < argc; ++i) {
    if (!command.empty()) command += ' ';
    command += argv[i];
  }
  // Answered before a socket path is chosen, since it reads a file. This needs the bare word:
  // "horn 1" would go to the board as a request.
  if (command == "horn") return ShowHorn();
  if (socket.empty()) socket = boards::SimControlSocketPath();
  std::string reply;
  // On failure the reply holds the reason, which is printed with a hint about the usual cause.
  if (!boards::SimControlRequest(socket, command, reply)) {
    std::fprintf(stderr, "m4sim-ctl: %s (is a program using the simulated board running?)\n",
                 reply.c_str());
    return 1;
  }
  // Tests the beginning of the reply, so text may follow the OK. Anything else, such as "ERR no
  // such camera", goes to stderr with exit code 1.
  const bool ok = reply.rfind("OK", 0) == 0;
  std::fputs(reply.c_str(), ok ? stdout : stderr);
  return ok ? 0 : 1;
}
