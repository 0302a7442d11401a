/*
 * Switches the start with the session on by writing one desktop entry file and off by deleting it.
 * SetAutoStart takes the folder from AutoStartFolder, worked out anew on each call, and the
 * escaped command from AutoStartExec.
 */
#include "archiver/auto_start.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "platform/win/file_lock.h"

namespace archiver {

namespace fs = std::filesystem;

std::string AutoStartExec(const fs::path& program) {
  // Inside the quotes ", `, $ and \ take a backslash; a desktop entry's
  // string value then doubles every backslash.
  std::string quoted = "\"";
  // A $ in the path ends up as \\$ in the value, and a single backslash as four.
  for (char c : program.string()) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += "\" /A";
  std::string value;
  for (char c : quoted) {
    if (c == '\\') value += '\\';
    value += c;
  }
  return value;
}

fs::path AutoStartFolder(int allUser, const fs::path& systemFolder) {
  if (allUser > 0 && ::access(systemFolder.c_str(), W_OK) == 0) return systemFolder;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored, as if it were not set.
  if (config != nullptr && *config == '/') return fs::path(config) / "autostart";
  const char* home = std::getenv("HOME");
  return fs::path(home != nullptr ? home : "") / ".config" / "autostart";
}

bool SetAutoStart(bool on, const fs::path& program, int allUser, const fs::path& systemFolder) {
  const fs::path file = AutoStartFolder(allUser, systemFolder) / kAutoStartName;
  std::error_code ec;
  // remove also returns false when there was no file; the second test turns that into success.
  if (!on) return fs::remove(file, ec) || !fs::exists(file, ec);
  fs::create_directories(file.parent_path(), ec);
  const std::string entry =
      "[Desktop Entry]\nType=Application\nName=Vardo Backup\nExec=" + AutoStartExec(program) +
      "\nX-GNOME-Autostart-enabled=true\n";
  return win::WriteFileAtomically(file, entry, 0644);
}

}  // namespace archiver
