#pragma once
// Secrets for dvrconfig come from an environment variable or the terminal,
// never from the command line (where other users would see them).

#include <iosfwd>
#include <optional>
#include <string>

namespace dvrconfig {

// $envName, else the value typed twice after `prompt` on the terminal without echo;
// nullopt (with a message on err) when neither is there or the two differ.
std::optional<std::string> ReadHiddenValue(const char* envName, const std::string& prompt,
                                           std::ostream& err);

}  // namespace dvrconfig
