#pragma once
// The "secret" command of dvrconfig: stores a password of halvane.dat in
// its protected form.

#include <iosfwd>
#include <string>
#include <vector>

namespace dvrconfig {

// args: the words after "secret". Returns the exit status.
int RunSecretCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace dvrconfig
