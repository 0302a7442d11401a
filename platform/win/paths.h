#pragma once
// The system folder and Windows-style paths.
//
// Everything a Windows machine would keep on its disks lives under one folder,
// the system folder ($DVR_ROOT, by default ~/.local/share/vardodvr):
//   windows/        the Windows directory (halvane.dat and friends)
//   drives/<x>/     drive letter x: unless drives.ini maps it elsewhere
//   registry/       the registry hives
//   run/            live state of running programs (sockets, locks)
// Paths written Windows-style ("c:\err.log", "D:\M4DATA\x.dat", "skin\a.ini")
// become native paths here, matching existing names without regard to case.

#include <filesystem>
#include <string>
#include <string_view>

namespace win {

namespace fs = std::filesystem;

// $DVR_ROOT, else $HOME/.local/share/vardodvr. Created (owner-only) on first use.
fs::path SystemRoot();
// The same path, without making the folder.
fs::path SystemRootPath();
// <root>/windows, <root>/run, <root>/registry: created (owner-only) on first use.
fs::path WindowsDirectory();
fs::path RunDirectory();
fs::path RegistryDirectory();

// The folder behind a drive letter: the value of the letter in section
// [Drives] of <root>/drives.ini ("D=/mnt/disk1"), else <root>/drives/<x>.
// The letter is taken in either case; a non-letter gives an empty path.
fs::path DriveRoot(char letter);

// Turns a Windows-style path into a native one.
//  - "X:\a\b" and "X:/a/b": under DriveRoot(X).
//  - "\a\b" (rooted, no drive): under drive C.
//  - a native absolute path ("/tmp/x") is taken as it stands.
//  - anything else is relative to the current directory.
// Each component that exists on disk with another letter case is replaced by
// the name on disk; components that do not exist keep the given spelling.
fs::path ToNativePath(std::string_view windowsPath);

// The inverse for paths under a drive root: "/root/drives/d/M4DATA" gives
// "D:\M4DATA". Paths outside every drive are returned in native form.
std::string ToWindowsPath(const fs::path& nativePath);

// The folder of the running program file (/proc/self/exe).
fs::path ProgramFolder();

// Forgets the cached system root and drive map (tests change DVR_ROOT).
void ResetPathCache();

}  // namespace win
