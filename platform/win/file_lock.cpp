/*
 * Waits for and releases locks on one open file, and reads or replaces whole files. The descriptor
 * carries the lock: moving a FileLock hands over both, and closing the descriptor lets the lock
 * go. WriteFileAtomically takes no lock itself, and its rename puts a new file under the name, so
 * a lock held on the replaced file stays with the old one.
 */
#include "platform/win/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

namespace win {

FileLock::FileLock(const std::filesystem::path& file)
    : fd_(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);
}

FileLock::FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

bool FileLock::Lock(Mode mode, uint32_t timeoutMs) {
  if (fd_ < 0) return false;
  // Converting a held lock may drop it before the new one is granted, so another process can get
  // in between.
  const int op = mode == Mode::Exclusive ? LOCK_EX : LOCK_SH;
  if (timeoutMs == INFINITE) {
    int rc;
    while ((rc = ::flock(fd_, op)) != 0 && errno == EINTR) {
    }
    return rc == 0;
  }
  // flock has no time-out of its own: poll, with short naps growing to 20 ms.
  const uint32_t start = GetTickCount();
  uint32_t nap = 1;
  while (true) {
    if (::flock(fd_, op | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    const uint32_t waited = TickDiff(GetTickCount(), start);
    if (waited >= timeoutMs) return false;
    // With 10 ms allowed and exact naps, the waits are 1, 2 and 4 ms, then the 3 ms left instead
    // of 8.
    Sleep(std::min(nap, timeoutMs - waited));
    nap = std::min<uint32_t>(nap * 2, 20);
  }
}

void FileLock::Unlock() {
  if (fd_ >= 0) ::flock(fd_, LOCK_UN);
}

namespace {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write may take only part of the bytes; the loop goes on with the rest.
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                         unsigned mode) {
  std::string temp = file.string() + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  // The flush comes before the rename, so after a crash the name does not lead to content that
  // never reached the disk.
  const bool written = ::fchmod(fd, static_cast<mode_t>(mode)) == 0 && WriteAll(fd, bytes) &&
                       ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (written && closed && ::rename(temp.c_str(), file.c_str()) == 0) return true;
  ::unlink(temp.c_str());
  return false;
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(content).str();
}

}  // namespace win
