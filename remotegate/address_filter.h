#pragma once
// The blocked addresses of section [PREVENTIP] of the configuration file,
// read at every accepted connection so that edits apply at once.

#include <filesystem>
#include <string>

namespace rgate {

// False when [PREVENTIP] USE is set and one of DATA_1..DATA_<COUNT> equals
// the address exactly.
bool IsAddressAllowed(const std::string& address, const std::filesystem::path& configFile);

}  // namespace rgate
