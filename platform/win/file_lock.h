#pragma once
// Advisory file locks (flock) and atomic file replacement: the two tools that
// let several programs share one file safely. A lock belongs to its open file,
// so the kernel drops it when the holding process ends, however it ends; the
// file is opened close-on-exec, so programs started later do not inherit it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win/systime.h"

namespace win {

class FileLock {
 public:
  enum class Mode { Shared, Exclusive };

  FileLock() = default;
  // Opens the file, creating it (owner-only) when missing; nothing is locked yet.
  explicit FileLock(const std::filesystem::path& file);
  ~FileLock();
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  // Takes or converts the lock, waiting up to timeoutMs (INFINITE: no limit,
  // 0: a single try). False on time-out or when the file is not open.
  bool Lock(Mode mode, uint32_t timeoutMs = INFINITE);
  void Unlock();

 private:
  int fd_ = -1;
};

// Replaces the file with the bytes: written to a temporary file in the same
// folder with the permission bits `mode`, flushed to disk, then renamed over
// the old one, so a reader sees either the old or the new content, never a
// mixture.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                         unsigned mode = 0600);

// The whole content of a regular file; nullopt when it is missing, not a
// regular file or cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file);

}  // namespace win
