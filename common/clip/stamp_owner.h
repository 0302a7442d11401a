#pragma once
// Who made an export, as the stamp names it: a random installation id made
// once in the system folder (never a licence key), and the owner and
// organisation from the settings ([Stamp] Owner and Organization of
// halvane.dat, empty by default).

#include <filesystem>
#include <string>

namespace clip::stamp {

struct OwnerInfo {
  std::string productId;
  std::string owner;
  std::string organisation;
};

inline constexpr const char* kInstallationIdFile = "installation.id";

// The installation id of the system folder: read from kInstallationIdFile,
// made (32 hexadecimal digits, owner-only) when the file is missing or empty.
// Empty when the file can be neither read nor made.
std::string InstallationId(const std::filesystem::path& systemFolder);

// The id of the current system folder and the two settings.
OwnerInfo ReadOwnerInfo();

}  // namespace clip::stamp
