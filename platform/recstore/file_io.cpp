/*
 * Wraps POSIX descriptors in a movable owner whose reads and writes carry their own offset, so
 * callers of one File share no file position. A closed file and a failed open look the same, with
 * fd_ at -1, and ReadAt, WriteAt and the other yes-or-no calls answer false then. The free
 * functions sync a folder's entries and join that to an atomic write.
 */
#include "platform/recstore/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/win/file_lock.h"

namespace recstore {

File::~File() { Close(); }

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    // The descriptor held so far is released first, as overwriting fd_ would leak it; the self
    // check keeps a self-move from closing its own file.
    Close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

File File::OpenRead(const std::filesystem::path& path) {
  return File(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
}

File File::OpenWrite(const std::filesystem::path& path) {
  return File(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
}

void File::Close() {
  if (fd_ >= 0) ::close(fd_);
  // Reset so that a second Close, or the destructor after it, cannot close a number the system has
  // since given to another file.
  fd_ = -1;
}

long File::ReadSome(uint64_t offset, void* buffer, size_t size) const {
  size_t done = 0;
  auto* out = static_cast<char*>(buffer);
  while (done < size) {
    ssize_t n = ::pread(fd_, out + done, size - done, off_t(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    // End of the file: asking for 100 bytes at offset 950 of a 1000-byte file gives 50, which
    // ReadAt turns into false.
    if (n == 0) break;
    done += size_t(n);
  }
  return long(done);
}

bool File::ReadAt(uint64_t offset, void* buffer, size_t size) const {
  return fd_ >= 0 && ReadSome(offset, buffer, size) == long(size);
}

bool File::WriteAt(uint64_t offset, const void* buffer, size_t size) const {
  if (fd_ < 0) return false;
  size_t done = 0;
  auto* in = static_cast<const char*>(buffer);
  while (done < size) {
    ssize_t n = ::pwrite(fd_, in + done, size - done, off_t(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += size_t(n);
  }
  return true;
}

bool File::Truncate(uint64_t size) const { return fd_ >= 0 && ::ftruncate(fd_, off_t(size)) == 0; }

bool File::Reserve(uint64_t size) const {
  return fd_ >= 0 && ::fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, off_t(size)) == 0;
}

bool File::Sync() const { return fd_ >= 0 && ::fdatasync(fd_) == 0; }

int64_t File::Size() const {
  struct stat st;
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
  return st.st_size;
}


bool SyncFolder(const std::filesystem::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

namespace {

// The mode a file made with open(0666) gets under the process's file mode
// mask (read without changing it, which other threads would see).
unsigned MaskedFileMode() {
  // Stays in force when the status file cannot be opened or has no Umask line, giving 0600; a mask
  // of 022 gives 0644.
  unsigned mask = 077;
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status) {
    char line[128];
    while (std::fgets(line, sizeof line, status))
      if (std::sscanf(line, "Umask: %o", &mask) == 1) break;
    std::fclose(status);
  }
  return 0666 & ~mask;
}

}  // namespace

bool ReplaceFile(const std::filesystem::path& path, const void* data, size_t size,
                 bool syncFolder) {
  // Made like the store's other files, under the mask the program set.
  return win::WriteFileAtomically(path, std::string_view(static_cast<const char*>(data), size),
                                  MaskedFileMode()) &&
         (!syncFolder || SyncFolder(path.parent_path()));
}

}  // namespace recstore
