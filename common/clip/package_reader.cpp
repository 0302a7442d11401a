/*
 * Unpacks the files carried at the end of a package, normally the running program itself. Scan
 * walks the trailer backwards into the entry table and sets the limit that streams must not cross.
 * ExtractAll scans again, reopens the file and hands each entry to ExtractEntry, which checks it
 * and lets Inflate write to a temporary file. Scan also clears the callback, so ExtractAll
 * installs it afterwards; a direct ExtractEntry call needs an earlier successful Scan.
 */
#include "common/clip/package_reader.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <system_error>

#include "common/clip/package_format.h"

namespace clip::package {
namespace {

namespace fs = std::filesystem;

constexpr size_t kBufferSize = 4096;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// A failure counts as size 0, which Scan then rejects as too short for a trailer.
uint64_t FileSize(std::FILE* f) {
  if (fseeko(f, 0, SEEK_END) != 0) return 0;
  const off_t size = ftello(f);
  return size < 0 ? 0 : static_cast<uint64_t>(size);
}

bool ReadAt(std::FILE* f, uint64_t offset, void* out, size_t n) {
  return fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0 && std::fread(out, 1, n, f) == n;
}

bool ReadU32At(std::FILE* f, uint64_t offset, uint32_t& v) {
  uint8_t b[4];
  if (!ReadAt(f, offset, b, 4)) return false;
  // The top byte is widened first, since shifting 0x80 or more by 24 as an int would run into the
  // sign bit. Bytes 10 02 00 00 (hex) give 528.
  v = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
  return true;
}

}  // namespace

CPackageReader::CPackageReader() {
  std::error_code ec;
  // On failure the path stays empty and a later scan reports kOwnFileNotOpened.
  ownPath_ = fs::read_symlink("/proc/self/exe", ec);
}

CPackageReader::CPackageReader(fs::path ownPath) : ownPath_(std::move(ownPath)) {}

tagPACKAGE_ENTRY CPackageReader::GetEntry(int entry) const {
  if (entry < 0 || entry >= GetCount()) return {};
  return entries_[entry];
}

int CPackageReader::GetPercent(uint64_t length, uint64_t consumed) {
  if (length == 0) return 100;
  if (length <= 10'000'000) return static_cast<int>(consumed * 100 / length);
  // Longer streams divide first. Rounding length / 100 down cannot push the result past 100,
  // because the divisor is at least 100,000 and the remainder lost is at most 99.
  return static_cast<int>(consumed / (length / 100));
}

int CPackageReader::Scan(const fs::path& package) {
  entries_.clear();
  trailerLength_ = 0;
  dataEnd_ = 0;
  callback_ = nullptr;
  user_ = nullptr;
  FilePtr f(std::fopen(package.c_str(), "rbe"));
  if (!f) return kOwnFileNotOpened;

  const uint64_t size = FileSize(f.get());
  if (size < kTrailerFixedSize) return kNoTrailer;
  // Holds the version in bytes 0 to 3 and the marker in bytes 4 to 13; the count stands just
  // before them.
  char tail[kTrailerFixedSize - 4];
  if (!ReadAt(f.get(), size - sizeof tail, tail, sizeof tail)) return kNoTrailer;
  if (std::string_view(tail + 4, kMarker.size()) != kMarker ||
      std::string_view(tail, kVersion.size()) != kVersion)
    return kNoTrailer;
  uint32_t count = 0;
  if (!ReadU32At(f.get(), size - kTrailerFixedSize, count)) return kNoTrailer;
  if (count == 0) return kNoEntries;
  if (count > kMaxEntries) return kNoTrailer;

  // Records go into a local table first, so a scan that fails halfway leaves the member table
  // empty.
  std::vector<tagPACKAGE_ENTRY> entries(count);
  // t counts the bytes from the file's end already accounted for. With one entry named "a.avi",
  // the name length is read at size - 22, the record starts at size - 39 and t ends at 39.
  uint64_t t = kTrailerFixedSize;
  for (uint32_t i = count; i-- > 0;) {
    uint32_t nameLength = 0;
    if (t + 4 > size || !ReadU32At(f.get(), size - t - 4, nameLength)) return kNoTrailer;
    if (nameLength < 1 || nameLength > kMaxNameLength) return kNoTrailer;
    // Tested before the subtraction below, which is unsigned and would wrap.
    if (t + kRecordFixedSize + nameLength > size) return kNoTrailer;
    const uint64_t start = size - t - kRecordFixedSize - nameLength;
    tagPACKAGE_ENTRY& e = entries[i];
    e.name.resize(nameLength);
    if (!ReadU32At(f.get(), start, e.offset) || !ReadU32At(f.get(), start + 4, e.unused) ||
        !ReadU32At(f.get(), start + 8, e.length) ||
        !ReadAt(f.get(), start + 12, e.name.data(), nameLength))
      return kNoTrailer;
    t += kRecordFixedSize + nameLength;
  }
  entries_ = std::move(entries);
  trailerLength_ = t;
  dataEnd_ = size - t;
  return kSuccess;
}

int CPackageReader::ExtractAll(const fs::path& folder, PackageCallback callback, void* user) {
  const int scanned = Scan(ownPath_);
  if (scanned != kSuccess) return scanned;
  callback_ = callback;
  user_ = user;
  FilePtr f(std::fopen(ownPath_.c_str(), "rbe"));
  if (!f) return kOwnFileNotReopened;
  int failures = 0;
  // A failed entry does not stop the others; it gets a start event but no done event.
  for (int i = GetCount(); i-- > 0;) {
    if (callback_) callback_(kEventEntryStart, &entries_[i], user_);
    if (ExtractEntry(f.get(), i, folder) == kSuccess) {
      if (callback_) callback_(kEventEntryDone, &entries_[i], user_);
    } else {
      ++failures;
    }
  }
  return failures ? kEntryFailed : kSuccess;
}

int CPackageReader::ExtractEntry(std::FILE* package, int entry, const fs::path& folder) {
  if (entry < 0 || entry >= GetCount()) return kEntryFailed;
  const tagPACKAGE_ENTRY& e = entries_[entry];
  if (!IsPlainEntryName(e.name)) return kEntryFailed;
  // The sum is made in 64 bits: offset 0xFFFFFFF0 plus length 0x20 would wrap to 0x10 in 32 bits
  // and pass.
  if (e.length == 0 || static_cast<uint64_t>(e.offset) + e.length > dataEnd_) return kEntryFailed;

  std::string temp = (folder / ("." + e.name + ".XXXXXX")).string();
  // mkostemp replaces the X's with a unique ending and creates the file with mode 0600.
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return kEntryFailed;
  // Once fdopen succeeds, the stream owns the descriptor and closing it closes both.
  FilePtr out(::fdopen(fd, "wb"));
  if (!out) {
    ::close(fd);
    ::unlink(temp.c_str());
    return kEntryFailed;
  }
  bool ok = Inflate(package, e, out.get());
  // The flush stands first so that it runs even after a failed inflate.
  ok = std::fflush(out.get()) == 0 && ok;
  // The file is closed before it gets its final name.
  out.reset();
  if (ok) ok = ::rename(temp.c_str(), (folder / e.name).c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok ? kSuccess : kEntryFailed;
}

bool CPackageReader::Inflate(std::FILE* package, const tagPACKAGE_ENTRY& e, std::FILE* out) {
  if (fseeko(package, e.offset, SEEK_SET) != 0) return false;
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  unsigned char in[kBufferSize], buffer[kBufferSize];
  uint64_t consumed = 0, produced = 0;
  int result = Z_OK;
  bool ok = true;
  while (ok && result == Z_OK) {
    // Input is refilled only when inflate has used it up; otherwise this pass just drains more
    // output.
    if (z.avail_in == 0) {
      const uint64_t left = e.length - consumed;
      const size_t want = static_cast<size_t>(std::min<uint64_t>(kBufferSize, left));
      if (want == 0) break;  // the stream's bytes are used up before its end
      const size_t n = std::fread(in, 1, want, package);
      if (n != want) {
        ok = false;
        break;
      }
      consumed += n;
      z.next_in = in;
      z.avail_in = static_cast<uInt>(n);
    }
    z.next_out = buffer;
    z.avail_out = sizeof buffer;
    result = inflate(&z, Z_NO_FLUSH);
    const size_t n = sizeof buffer - z.avail_out;
    produced += n;
    // The limit is tested before the write, so the block that passes it never reaches the disk.
    if (produced > outputLimit_ || std::fwrite(buffer, 1, n, out) != n) ok = false;
    if (callback_) {
      // consumed counts bytes read from the package, so those inflate has not taken yet are
      // subtracted. The same per cent may be reported several times.
      const int percent = GetPercent(e.length, consumed - z.avail_in);
      callback_(kEventPercent, &percent, user_);
    }
  }
  inflateEnd(&z);
  // Only Z_STREAM_END counts, which zlib returns after the stream's own checksum has matched.
  return ok && result == Z_STREAM_END;
}

}  // namespace clip::package
