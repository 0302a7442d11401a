#pragma once
// The control socket of the simulated capture board: one text command a
// connection ("sensor 3 on", "loss 5 on", "status"; "help" lists them), one
// reply that starts with "OK" or "ERR".

#include <filesystem>
#include <string>
#include <string_view>

namespace boards {

// <system folder>/run/m4sim.sock
std::filesystem::path SimControlSocketPath();

// Sends one command and reads the reply; false with the reason in reply when
// the simulator cannot be reached. A reply starting "ERR" is still true.
bool SimControlRequest(const std::filesystem::path& socket, std::string_view command,
                       std::string& reply);

}  // namespace boards
