#pragma once
// The results file of a search: records appended one after the other, each
// known by the offset of its first byte. One file per engine, created
// exclusively (owner-only) in the system folder's temp/ and removed with the
// engine.
//
// A record: tagRESULT_RECORD (72 bytes: key-frame link, extra block count,
// the frame header), the extra blocks (u32 size and its bytes each), the
// frame data, then, with the header's text flag, the 80-byte text header and,
// when its length is above 0 and its show byte set, the text.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/recstore/records.h"
#include "sifter/search_frame.h"

namespace sifter {

#pragma pack(push, 1)
struct tagRESULT_RECORD {
  int32_t keyFrameLink;  // -1 for a key frame, else the offset of the last key-frame record
  int32_t extraBlocks;   // 0 motion, 1 text
  tagSEARCH_FRAME_HEADER frame;
};
#pragma pack(pop)
static_assert(sizeof(tagRESULT_RECORD) == 72);

inline constexpr uint32_t kMaxTextBytes = 5120;
inline constexpr int kMaxExtraBlocks = 2;

struct ResultRecord {
  tagRESULT_RECORD head{};
  std::vector<std::string> extras;
  std::vector<uint8_t> data;
  std::optional<recstore::tagTEXT_HEADER> textHeader;
  std::string text;
};

class CResultsFile {
 public:
  CResultsFile() = default;
  ~CResultsFile();
  CResultsFile(const CResultsFile&) = delete;
  CResultsFile& operator=(const CResultsFile&) = delete;

  // A new empty file (the previous one removed); false when it cannot be made.
  bool Create();
  // An existing results file, read only (never removed by this object).
  bool Open(const std::filesystem::path& path);
  // Closes the file; one this object created is removed.
  void Remove();
  int64_t size() const { return size_; }
  bool isOpen() const { return fd_ >= 0; }
  const std::filesystem::path& path() const { return path_; }

  // Appends a record; its offset, or -1 when it could not be written.
  int64_t Append(const ResultRecord& record);
  // The record at an offset; none when it is not a whole record of this file
  // or holds more than the buffers take (frame, extra block, text).
  std::optional<ResultRecord> Read(int64_t offset) const;
  std::optional<tagRESULT_RECORD> ReadHead(int64_t offset) const;

 private:
  int fd_ = -1;
  bool owned_ = false;
  int64_t size_ = 0;
  std::filesystem::path path_;
};

}  // namespace sifter
