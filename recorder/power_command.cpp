/*
 * Looks up the installer's command for a reboot or power-off and starts it. The file's owner and
 * mode are checked anew on each request, and a missing file, a refused file and an unset key all
 * come back as an empty command.
 */
#include "recorder/power_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/win/paths.h"
#include "platform/win/process.h"
#include "platform/win/profile.h"

namespace recorder {

std::filesystem::path PowerSettingsFile() { return win::SystemRoot() / "power.ini"; }

std::string PowerCommand(bool powerOff) {
  const std::filesystem::path file = PowerSettingsFile();
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return {};
  // The owner must be the user this process runs as, and neither group nor others may write: mode
  // 0644 passes, 0664 does not.
  if (info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    std::fprintf(stderr, "Recorder: %s may be written by others; its commands are not used\n",
                 file.c_str());
    return {};
  }
  return win::GetPrivateProfileString("Power", powerOff ? "PowerOffCommand" : "RebootCommand", "",
                                      file.string());
}

bool RunPowerCommand(bool powerOff) {
  const std::string command = PowerCommand(powerOff);
  const char* what = powerOff ? "power-off" : "reboot";
  if (command.empty()) {
    std::fprintf(stderr, "Recorder: no %s command is set; the machine keeps running\n", what);
    return false;
  }
  if (!win::StartProcess(command)) {
    std::fprintf(stderr, "Recorder: the %s command could not be started\n", what);
    return false;
  }
  // True means only that the process was started, not that the command succeeded.
  return true;
}

}  // namespace recorder
