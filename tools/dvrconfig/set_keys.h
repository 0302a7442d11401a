#pragma once
// The "set" command of dvrconfig: writes keys of one section of an existing
// halvane.dat, keeping the rest of the file as it is.

#include <iosfwd>
#include <string>
#include <vector>

namespace dvrconfig {

// args: the words after "set": SECTION KEY=VALUE... Returns the exit status.
int RunSetCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace dvrconfig
