#pragma once
// The system folder is private to the user who runs the programs: every
// program makes its files owner-only, and the files that decide who may do
// what (settings, registry hives, the machine key) are trusted only when
// nobody else could have written them, as OpenSSH trusts a private key.

#include <filesystem>
#include <string>

namespace win {

// Sets the process's file mode mask to 077, so that every folder and file the
// program makes afterwards is its user's alone (folders 0700, files 0600),
// whatever mask it was started with. Every program calls it first.
//
// When drives.ini of the system folder names a group ([Drives]
// ViewerGroup=<group>), recordings and logs are opened to that group for
// reading: the mask becomes 027, the system folder searchable by the group
// (0710) and its drives/ folder the group's, set-group-ID (02750), so that
// every drive folder, recording and log made below it is the group's and
// readable by it. The settings, registry and key folders stay owner-only.
void UsePrivateFileMode();

// Why the file must not be trusted: it belongs to a user other than this one
// and root, or its group or others may write it. Empty when it may be
// trusted, and when it does not exist.
std::string DistrustReason(const std::filesystem::path& file);

// True when the file may be trusted (or does not exist). Otherwise says once
// on standard error that the file is refused, naming it and the reason.
bool TrustFile(const std::filesystem::path& file);

}  // namespace win
