#pragma once
// CPackForge: builds a clip package (package_format.h) from an extractor
// program and the files added, each stored under its base name (or a name
// given for it) and deflated with zlib. The package is written under a
// temporary name, renamed into place when complete, and made executable.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace clip::package {

class CPackForge {
 public:
  // Told the number of bytes of input packed so far and the total.
  using ProgressCallback = std::function<void(uint64_t done, uint64_t total)>;

  void SetCallBack(ProgressCallback callback) { callback_ = std::move(callback); }
  // Forgets the extractor program and the files.
  void Reset();
  // The extractor program that the package starts with.
  void SetSourceName(const std::filesystem::path& program) { source_ = program; }
  // A file to pack, stored as storedName (its base name when empty).
  void AddFile(const std::filesystem::path& file, std::string storedName = {});

  // Writes the package; true on success. Fails (and leaves no package) when
  // a file cannot be read, a stored name is not a plain name, two names are
  // the same, there are no files or more than kMaxEntries, or the package
  // would pass 4 GiB.
  bool PackForge(const std::filesystem::path& target);

  // Why the last PackForge failed (empty after a success).
  const std::string& error() const { return error_; }

 private:
  struct File {
    std::filesystem::path path;
    std::string name;
  };
  bool Write(const std::filesystem::path& temp);

  std::filesystem::path source_;
  std::vector<File> files_;
  ProgressCallback callback_;
  std::string error_;
};

}  // namespace clip::package
