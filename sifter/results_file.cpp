/*
 * Stores search results as variable-length records in one flat file and reads them back by offset.
 * Append serialises a record into memory and writes it at size_, the end of the data; Read walks
 * the same layout, moving its position past each part by the length found there. There is no
 * index, so callers must keep the offsets Append returns. owned_ separates a file made by Create,
 * which Remove deletes, from one attached by Open, which is only closed.
 */
#include "sifter/results_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/win/paths.h"

namespace sifter {

namespace {

// pread may return fewer bytes than asked, so it loops until size is used up. End of file or an
// error gives false; a size of 0 succeeds without reading.
bool ReadAt(int fd, int64_t offset, void* out, size_t size) {
  auto* bytes = static_cast<uint8_t*>(out);
  while (size > 0) {
    const ssize_t n = ::pread(fd, bytes, size, offset);
    if (n <= 0) return false;
    bytes += n;
    offset += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

void Add(std::vector<uint8_t>& out, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  out.insert(out.end(), bytes, bytes + size);
}

// Append and Read both use this test, so they agree on whether text bytes are in the file. A
// length of 12 with show at 0 means that none follow the header.
bool TextFollows(const recstore::tagTEXT_HEADER& header) {
  return header.textLength > 0 && header.show != 0;
}

}  // namespace

CResultsFile::~CResultsFile() { Remove(); }

bool CResultsFile::Create() {
  Remove();
  const std::filesystem::path folder = win::SystemRoot() / "temp";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  ::chmod(folder.c_str(), 0700);
  std::string name = (folder / "sdata-XXXXXX.tmp").string();
  // The 4 is the length of ".tmp", which mkstemps leaves alone while it replaces the six X before
  // it.
  fd_ = ::mkstemps(name.data(), 4);
  if (fd_ < 0) return false;
  path_ = name;
  owned_ = true;
  size_ = 0;
  return true;
}

bool CResultsFile::Open(const std::filesystem::path& path) {
  Remove();
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return false;
  struct stat st {};
  ::fstat(fd_, &st);
  size_ = st.st_size;
  path_ = path;
  owned_ = false;
  return true;
}

void CResultsFile::Remove() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  std::error_code ec;
  if (owned_) std::filesystem::remove(path_, ec);
  owned_ = false;
}

int64_t CResultsFile::Append(const ResultRecord& record) {
  if (fd_ < 0) return -1;
  std::vector<uint8_t> bytes;
  tagRESULT_RECORD head = record.head;
  // The counts and lengths come from the actual contents, not from the caller's header, because
  // Read finds each following part by them.
  head.extraBlocks = static_cast<int32_t>(record.extras.size());
  head.frame.dataLength = static_cast<int32_t>(record.data.size());
  head.frame.textFlag = record.textHeader ? 1 : 0;
  Add(bytes, &head, sizeof head);
  for (const std::string& extra : record.extras) {
    const uint32_t size = static_cast<uint32_t>(extra.size());
    Add(bytes, &size, sizeof size);
    Add(bytes, extra.data(), extra.size());
  }
  Add(bytes, record.data.data(), record.data.size());
  if (record.textHeader) {
    recstore::tagTEXT_HEADER text = *record.textHeader;
    text.textLength = static_cast<uint32_t>(record.text.size());
    Add(bytes, &text, sizeof text);
    if (TextFollows(text)) Add(bytes, record.text.data(), record.text.size());
  }
  const int64_t offset = size_;
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::pwrite(fd_, bytes.data() + written, bytes.size() - written,
                               offset + static_cast<int64_t>(written));
    if (n <= 0) return -1;
    written += static_cast<size_t>(n);
  }
  // size_ moves only after the whole record is written. A failed append therefore leaves the end
  // where it was, and the next record overwrites the partial bytes.
  size_ += static_cast<int64_t>(bytes.size());
  return offset;
}

std::optional<tagRESULT_RECORD> CResultsFile::ReadHead(int64_t offset) const {
  tagRESULT_RECORD head{};
  if (fd_ < 0 || offset < 0 || offset + static_cast<int64_t>(sizeof head) > size_ ||
      !ReadAt(fd_, offset, &head, sizeof head))
    return std::nullopt;
  return head;
}

std::optional<ResultRecord> CResultsFile::Read(int64_t offset) const {
  std::optional<tagRESULT_RECORD> head = ReadHead(offset);
  if (!head || head->extraBlocks < 0 || head->extraBlocks > kMaxExtraBlocks ||
      head->frame.dataLength > kFrameBufferBytes)
    return std::nullopt;
  ResultRecord record;
  record.head = *head;
  // For a record at 0 with one 10-byte extra block and 1,000 data bytes, the block's size is at
  // 72, its bytes at 76, the data at 86, the text header at 1,086 and the text at 1,166.
  int64_t at = offset + static_cast<int64_t>(sizeof *head);
  for (int i = 0; i < head->extraBlocks; ++i) {
    uint32_t size = 0;
    if (!ReadAt(fd_, at, &size, sizeof size) || size > kMaxTextBytes) return std::nullopt;
    std::string extra(size, '\0');
    if (!ReadAt(fd_, at + 4, extra.data(), size)) return std::nullopt;
    record.extras.push_back(std::move(extra));
    at += 4 + size;
  }
  record.data.resize(static_cast<size_t>(head->frame.dataLength));
  if (!ReadAt(fd_, at, record.data.data(), record.data.size())) return std::nullopt;
  at += head->frame.dataLength;
  if (head->frame.textFlag == 1) {
    recstore::tagTEXT_HEADER text{};
    if (!ReadAt(fd_, at, &text, sizeof text)) return std::nullopt;
    at += sizeof text;
    if (TextFollows(text)) {
      // The longest text accepted is 5,119 bytes, one less than an extra block may hold.
      if (text.textLength >= kMaxTextBytes) return std::nullopt;
      record.text.resize(text.textLength);
      if (!ReadAt(fd_, at, record.text.data(), text.textLength)) return std::nullopt;
    }
    record.textHeader = text;
  }
  return record;
}

}  // namespace sifter
