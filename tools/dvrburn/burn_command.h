#pragma once
// dvrburn's command line and its run: the recorders listed, or the paths
// written under a CD folder to a recorder or an image file with the burn
// dialog's checks and the burn job's status lines.

#include <ostream>
#include <string>
#include <vector>

namespace dvrburn {

inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;

// Runs dvrburn with its arguments (without the program name); gives the exit
// status. Status lines go to `out`, refusals and failures to `err`.
int RunBurnCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace dvrburn
