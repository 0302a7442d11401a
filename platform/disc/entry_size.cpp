/*
 * Measures files and whole folder trees on disk, after turning the path into a native one. What
 * cannot be opened or listed counts as 0 instead of raising an error, so a sum covers what could
 * be read.
 */
#include "platform/disc/entry_size.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win/paths.h"

namespace disc {
namespace {

namespace fs = std::filesystem;

uint64_t FileSize(const fs::path& file) {
  // The file is opened, not just asked for its size, so that one without read permission counts 0.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat info {};
  const bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  ::close(fd);
  return ok ? static_cast<uint64_t>(info.st_size) : 0;
}

uint64_t FolderSize(const fs::path& folder) {
  uint64_t sum = 0;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // An error here gives false and the entry is measured as a file; increment then sets ec anew,
    // so the walk goes on.
    if (it->is_directory(ec))
      sum += FolderSize(it->path());
    else
      sum += FileSize(it->path());
  }
  return sum;
}

}  // namespace

fs::path NativeEntryPath(std::string_view path) { return win::ToNativePath(path); }

bool IsFolder(std::string_view path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(NativeEntryPath(path), ec);
}

uint64_t GetEntrySize(std::string_view path) {
  const fs::path native = NativeEntryPath(path);
  return IsFolder(path) ? FolderSize(native) : FileSize(native);
}

}  // namespace disc
