#pragma once
// CPackageReader: reads a clip package (package_format.h) from its end and
// inflates its files into a folder. Every trailer value is checked before it
// is used; each entry is written under a temporary name in the target folder
// and renamed into place only when its stream inflated to its end; the
// extracted files are owner-only (read and write). Every descriptor it opens
// is closed when the process starts a program.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace clip::package {

// Result codes.
inline constexpr int kOwnFileNotOpened = 1000;
inline constexpr int kNoTrailer = 1001;  // also a trailer that fails a check
inline constexpr int kSuccess = 1002;
inline constexpr int kNoEntries = 1004;
inline constexpr int kEntryFailed = 1005;
inline constexpr int kOwnFileNotReopened = 1006;

// Progress events: before an entry (pointer = the entry), after it (the
// entry), during it (pointer = an int holding the per cent).
inline constexpr int kEventEntryStart = 1000;
inline constexpr int kEventEntryDone = 1001;
inline constexpr int kEventPercent = 1002;

struct tagPACKAGE_ENTRY {
  std::string name;
  uint32_t unused = 0;  // the builder's uncompressed size; not relied on
  uint32_t length = 0;  // of the zlib stream
  uint32_t offset = 0;  // of the zlib stream, from the start of the file
};

using PackageCallback = int (*)(int event, const void* pointer, void* user);

class CPackageReader {
 public:
  // Reads the running program's own file (the package it is the front of).
  CPackageReader();
  // Reads the given package file in its place.
  explicit CPackageReader(std::filesystem::path ownPath);

  const std::filesystem::path& GetOwnPath() const { return ownPath_; }

  // Fills the entry table from the package's trailer: kSuccess,
  // kOwnFileNotOpened, kNoTrailer or kNoEntries.
  int Scan(const std::filesystem::path& package);
  // Scans the own file again and extracts every entry, N-1 down to 0, into
  // the folder: kSuccess, kEntryFailed (at least one entry failed),
  // kOwnFileNotReopened or the scan's code.
  int ExtractAll(const std::filesystem::path& folder, PackageCallback callback, void* user);
  // One entry from the open package: kSuccess or kEntryFailed. An entry fails
  // when its name is not plain, its stream lies outside the packed data,
  // inflates past the output limit or does not end within its length.
  int ExtractEntry(std::FILE* package, int entry, const std::filesystem::path& folder);

  int GetCount() const { return static_cast<int>(entries_.size()); }
  tagPACKAGE_ENTRY GetEntry(int entry) const;
  // Bytes from the start of record 0 to the end of the file.
  uint64_t GetTrailerLength() const { return trailerLength_; }

  // The largest file an entry may inflate to (8 GiB unless set).
  void SetOutputLimit(uint64_t bytes) { outputLimit_ = bytes; }

  // Per cent of a stream of the given length after `consumed` bytes.
  static int GetPercent(uint64_t length, uint64_t consumed);

 private:
  bool Inflate(std::FILE* package, const tagPACKAGE_ENTRY& entry, std::FILE* out);

  std::filesystem::path ownPath_;
  std::vector<tagPACKAGE_ENTRY> entries_;
  uint64_t trailerLength_ = 0;
  uint64_t dataEnd_ = 0;  // where the records start: streams must end before
  uint64_t outputLimit_ = 8ull << 30;
  PackageCallback callback_ = nullptr;
  void* user_ = nullptr;
};

}  // namespace clip::package
