#pragma once
// The backup program's start with the desktop session: an XDG autostart
// entry "Archiver.desktop" that runs it hidden ("/A"). The user's entry
// lives in $XDG_CONFIG_HOME/autostart (default ~/.config/autostart); with
// AllUser above 0 the system-wide folder (/etc/xdg/autostart) is used when
// it can be written, else the user's. The Exec line quotes the program
// path as the desktop entry rules ask.

#include <filesystem>
#include <string>

namespace archiver {

inline constexpr char kAutoStartName[] = "Archiver.desktop";

// The Exec value: the quoted program path and "/A".
std::string AutoStartExec(const std::filesystem::path& program);

// Where the entry goes for that AllUser value.
std::filesystem::path AutoStartFolder(int allUser,
                                      const std::filesystem::path& systemFolder = "/etc/xdg/autostart");

// Writes (on) or removes (off) the entry; false when that failed.
bool SetAutoStart(bool on, const std::filesystem::path& program, int allUser,
                  const std::filesystem::path& systemFolder = "/etc/xdg/autostart");

}  // namespace archiver
