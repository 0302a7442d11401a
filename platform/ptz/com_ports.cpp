/*
 * Turns a COM number into a device path, looked up in an ini file with a computed default.
 */
#include "platform/ptz/com_ports.h"

#include <string>

#include "platform/win/paths.h"
#include "platform/win/profile.h"

namespace ptz {

std::filesystem::path ComPortDevice(int port) {
  if (port < 1) return {};
  const std::string key = "COM" + std::to_string(port);
  // COM numbers start at 1 and ttyS numbers at 0, so COM3 falls back to /dev/ttyS2.
  const std::string fallback = "/dev/ttyS" + std::to_string(port - 1);
  return win::GetPrivateProfileString("Ports", key, fallback,
                                      win::SystemRootPath() / kComPortsFile);
}

}  // namespace ptz
