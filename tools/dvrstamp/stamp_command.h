#pragma once
// dvrstamp's work: reads the export stamp of each file named and prints it.

#include <ostream>
#include <string>
#include <vector>

namespace dvrstamp {

int RunStampCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace dvrstamp
