/*
 * Makes, reads and removes the per-port key file through which a listener and its senders come to
 * share a secret. The key is 16 random bytes written as 32 hex digits, and failures give an empty
 * string.
 */
#include "platform/portlink/link_key.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/win/paths.h"

namespace portlink {
namespace {

constexpr size_t kKeyBytes = 16;

std::filesystem::path KeyPath(int port) {
  return win::RunDirectory() / ("portlink-" + std::to_string(port) + ".key");
}

}  // namespace

std::string CreateLinkKey(int port) {
  unsigned char random[kKeyBytes];
  if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return {};
  std::string key;
  char hex[3];
  for (unsigned char byte : random) {
    std::snprintf(hex, sizeof hex, "%02x", byte);
    key += hex;
  }

  std::filesystem::path path = KeyPath(port);
  std::filesystem::path temporary = path;
  // Written under a name of this process and then renamed, so a reader finds the old key or the
  // whole new one, not half of it.
  temporary += ".tmp" + std::to_string(::getpid());
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return {};
  bool written = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size());
  ::close(fd);
  std::error_code ec;
  if (written) std::filesystem::rename(temporary, path, ec);
  if (!written || ec) {
    std::filesystem::remove(temporary, ec);
    return {};
  }
  return key;
}

std::string ReadLinkKey(int port) {
  std::ifstream in(KeyPath(port), std::ios::binary);
  // One byte more than a key needs: a longer file reads as 33 bytes and fails the size test below.
  char buffer[2 * kKeyBytes + 1] = {};
  in.read(buffer, sizeof buffer);
  std::string key(buffer, static_cast<size_t>(in.gcount()));
  return key.size() == 2 * kKeyBytes ? key : std::string();
}

void RemoveLinkKey(int port, const std::string& key) {
  // A key that another listener has stored since then stays.
  if (!key.empty() && ReadLinkKey(port) == key) {
    std::error_code ec;
    std::filesystem::remove(KeyPath(port), ec);
  }
}

}  // namespace portlink
