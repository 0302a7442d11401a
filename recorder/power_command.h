#pragma once
// The machine's reboot and power-off, which the recorder asks for after an
// automatic shutdown or a remote request. They run the commands the
// installer set in <system folder>/power.ini:
//   [Power]
//   RebootCommand=...
//   PowerOffCommand=...
// The file is the installer's alone: the settings that remote setup can
// replace (halvane.dat) cannot name a command, and a file that others than
// its owner may write is not used. Without a command nothing happens.

#include <filesystem>
#include <string>

namespace recorder {

std::filesystem::path PowerSettingsFile();

// The command for the request; empty when none is set or the file is not safe.
std::string PowerCommand(bool powerOff);

// Starts the command; false when there is none or it could not start.
bool RunPowerCommand(bool powerOff);

}  // namespace recorder
