#pragma once
// The "user" commands of dvrconfig.

#include <iosfwd>
#include <string>
#include <vector>

namespace dvrconfig {

// args: the words after "user". Returns the exit status.
int RunUserCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace dvrconfig
