#pragma once
// The embedded default of a new system folder: on a first run (no
// halvane.dat yet) it writes a default halvane.dat for 4 or 16 simulated
// cameras, makes the recording drive D:, sets the simulated boards to match
// and creates the first accounts: an administrator whose password comes from
// DVR_ADMIN_PASSWORD or is asked for on a terminal (never built in), and the
// visitor account (DVR_VISITOR_NAME, "guest" when unset; its password
// DVR_VISITOR_PASSWORD, else a random one).

#include <string>

namespace recorder {

struct FirstRunOptions {
  int cameras = 4;  // 4 or 16
  std::string adminName = "admin";
};

enum class FirstRunResult { kReady, kCreated, kNoPassword, kFailed };

// Does nothing (kReady) when halvane.dat exists. `password` is the
// administrator's; empty: kNoPassword. Whatever does not give kReady or
// kCreated leaves the system folder as it found it.
FirstRunResult PrepareSystemFolder(const FirstRunOptions& options, const std::string& password);

// "Recorder --first-run [--cameras 4|16]": the administrator's name from
// DVR_ADMIN_USER, the password from DVR_ADMIN_PASSWORD or the terminal;
// gives the process exit status (0 ready, 1 failed, 2 no password).
int FirstRunMain(int cameras);

// A recorder started on a system folder without halvane.dat runs on the
// built-in defaults: says so on standard error, and how to prepare a usable
// folder instead.
void NoteFolderWithoutSettings();

}  // namespace recorder
