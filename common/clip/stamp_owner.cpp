/*
 * Supplies the exporter's identity for a stamp: an id kept on disk and two settings. ReadOwnerInfo
 * asks InstallationId for the id on each call, so once the id file has been written its stored
 * line is reused and exports from one installation carry the same id.
 */
#include "common/clip/stamp_owner.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <random>

#include "common/config/config_file.h"
#include "platform/win/paths.h"
#include "platform/win/profile.h"

namespace clip::stamp {

std::string InstallationId(const std::filesystem::path& systemFolder) {
  const auto file = systemFolder / kInstallationIdFile;
  std::string id;
  if (std::ifstream in(file); in && std::getline(in, id) && !id.empty()) return id;

  std::random_device device;
  static constexpr char kHex[] = "0123456789abcdef";
  id.clear();
  // Each draw modulo 16 picks one hexadecimal digit, so 32 rounds give 128 random bits.
  for (int i = 0; i < 32; ++i) id += kHex[device() % 16];
  // O_EXCL: a second program making the id at the same moment loses and reads
  // the winner's.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) {
    std::string other;
    if (std::ifstream in(file); in && std::getline(in, other)) return other;
    return {};
  }
  // The newline ends the line that getline reads back later; a short write counts as a failure and
  // gives an empty id.
  const std::string line = id + "\n";
  const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  ::close(fd);
  return written ? id : std::string();
}

OwnerInfo ReadOwnerInfo() {
  const auto config = dvr::config::ConfigFilePath();
  return {InstallationId(win::SystemRoot()),
          win::GetPrivateProfileString("Stamp", "Owner", "", config),
          win::GetPrivateProfileString("Stamp", "Organization", "", config)};
}

}  // namespace clip::stamp
