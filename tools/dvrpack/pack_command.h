#pragma once
// dvrpack's work: lists, extracts and builds clip packages.

#include <ostream>
#include <string>
#include <vector>

namespace dvrpack {

int RunPackCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace dvrpack
