#pragma once
// Positioned reads and writes on a file descriptor that own it.

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace recstore {

class File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Read-only, or read-write creating the file when missing.
  static File OpenRead(const std::filesystem::path& path);
  static File OpenWrite(const std::filesystem::path& path);

  bool IsOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  void Close();

  // True only when every byte was read or written.
  bool ReadAt(uint64_t offset, void* buffer, size_t size) const;
  bool WriteAt(uint64_t offset, const void* buffer, size_t size) const;
  // Bytes read (short at the end of the file), -1 on error.
  long ReadSome(uint64_t offset, void* buffer, size_t size) const;
  bool Truncate(uint64_t size) const;
  // Allocates the disk blocks of the first `size` bytes without changing the
  // file's size: later writes below it go into blocks already taken.
  bool Reserve(uint64_t size) const;
  int64_t Size() const;  // -1 on error
  // The file's data reach the disk (fdatasync).
  bool Sync() const;

 private:
  explicit File(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// Replaces a file's bytes so that a power cut leaves either the old or the
// new contents: a temporary file beside it is written and synced, renamed over
// the file, and the folder is synced (or left to the caller's next
// replacement in the same folder, which syncs both renames).
bool ReplaceFile(const std::filesystem::path& path, const void* data, size_t size,
                 bool syncFolder = true);
// The folder's entries (files made, renamed or removed) reach the disk.
bool SyncFolder(const std::filesystem::path& folder);

}  // namespace recstore
