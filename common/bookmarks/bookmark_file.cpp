/*
 * Finds, reads and writes a folder's bookmark file. Reading trusts neither the header's count nor
 * the length alone and takes the smaller number of records. Writing builds the whole file in
 * memory, puts it in a temporary neighbour and renames that over the target, so a reader sees
 * either the old file or the new one.
 */
#include "common/bookmarks/bookmark_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

#include "platform/win/paths.h"
#include "platform/win/text_case.h"

namespace dvr::bookmarks {

namespace fs = std::filesystem;

namespace {

uint32_t ReadU32(const unsigned char* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void PutU32(unsigned char* bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

bool WriteAll(int fd, const unsigned char* data, size_t size) {
  // write may take fewer bytes than asked, so the rest is offered again until none is left.
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

fs::path BookmarkPath(const fs::path& folder) {
  std::error_code error;
  // A folder that cannot be listed sets the error and ends the loop, which leaves the default
  // path. With several spellings present, the first one listed is taken.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (win::EqualNoCase(it->path().filename().string(), kBookmarkFileName)) return it->path();
  }
  return folder / kBookmarkFileName;
}

fs::path BookmarkPathOfWindowsFolder(std::string_view windowsFolder) {
  return BookmarkPath(win::ToNativePath(windowsFolder));
}

BookmarkRead ReadBookmarkFile(const fs::path& file) {
  BookmarkRead read;
  std::error_code error;
  if (!fs::exists(file, error)) return read;
  // Set ahead of the header read, so the early return below already reports the right status.
  read.status = ReadStatus::kUnreadable;
  std::ifstream in(file, std::ios::binary);
  unsigned char header[kHeaderBytes];
  if (!in || !in.read(reinterpret_cast<char*>(header), sizeof header)) return read;
  read.status = ReadStatus::kRead;
  read.marker = ReadU32(header);
  read.claimed = ReadU32(header + 4);
  const uintmax_t size = fs::file_size(file, error);
  // Sizes below the header are caught first, as the unsigned subtraction would wrap. A
  // half-written record is rounded away: 120 bytes give (120 - 8) / 32 = 3.
  const uintmax_t present = error || size < kHeaderBytes ? 0 : (size - kHeaderBytes) / sizeof(tagBOOKMARK);
  const uintmax_t count = std::min<uintmax_t>(read.claimed, present);
  for (uintmax_t i = 0; i < count; ++i) {
    tagBOOKMARK record{};
    if (!in.read(reinterpret_cast<char*>(&record), sizeof record)) break;  // a short read ends the file
    read.records.push_back(record);
  }
  return read;
}

bool WriteBookmarkFile(const fs::path& file, const std::vector<tagBOOKMARK>& records) {
  std::vector<unsigned char> bytes(kHeaderBytes + records.size() * sizeof(tagBOOKMARK));
  PutU32(bytes.data(), kBookmarkMarker);
  PutU32(bytes.data() + 4, static_cast<uint32_t>(records.size()));
  // Copied as the records lie in memory, which is why the struct is packed.
  if (!records.empty()) std::memcpy(bytes.data() + kHeaderBytes, records.data(), records.size() * sizeof(tagBOOKMARK));
  fs::path part = file;
  // In the same folder, since a rename cannot cross file systems.
  part += ".part";
  const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  // The data is flushed before the rename, so the final name does not come to stand for contents
  // still unwritten.
  const bool written = WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  std::error_code error;
  if (written && closed) fs::rename(part, file, error);
  if (!written || !closed || error) {
    fs::remove(part, error);
    return false;
  }
  return true;
}

}  // namespace dvr::bookmarks
