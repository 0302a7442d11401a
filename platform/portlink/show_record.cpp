/*
 * Converts one show into fixed-size records, cutting the text into pieces that each become a
 * record with the same device and camera fields.
 */
#include "platform/portlink/show_record.h"

#include <algorithm>
#include <cstring>

namespace portlink {
namespace {

constexpr size_t kPieceLimit = sizeof(tagTEXT_LINK_RECORD::text) - 1;

tagTEXT_LINK_RECORD Record(const ShowRecord& show, const std::string& piece) {
  tagTEXT_LINK_RECORD record{};
  record.device = static_cast<uint32_t>(show.deviceType);
  record.kind = 1;
  record.tableIndex = show.tableIndex;
  // A count outside 1..31 means all 32 flags, which also keeps the shift below 32. With a count of
  // 16, mask bits 16 and up are ignored.
  int cameras = show.cameraCount > 0 && show.cameraCount < 32 ? show.cameraCount : 32;
  for (int camera = 0; camera < cameras; ++camera)
    record.cameraFlags[camera] = (show.cameraMask >> camera) & 1;
  record.lines = CountLines(piece);
  // The record starts zeroed and a piece has at most 511 bytes, so the text stays terminated.
  std::memcpy(record.text, piece.data(), piece.size());
  return record;
}

}  // namespace

uint16_t CountLines(const std::string& text) {
  if (text.empty()) return 0;
  size_t lines = 1 + std::count(text.begin(), text.end(), '\n');
  // "a\nb\n" has two line feeds and counts as 2 lines, not 3.
  if (text.back() == '\n') --lines;
  return static_cast<uint16_t>(std::min<size_t>(lines, UINT16_MAX));
}

std::vector<tagTEXT_LINK_RECORD> ToTextLinkRecords(const ShowRecord& show) {
  // Text up to its first zero byte, as the overlay keeps it.
  std::string text = show.text.substr(0, show.text.find('\0'));
  std::vector<tagTEXT_LINK_RECORD> records;
  size_t start = 0;
  do {
    size_t length = std::min(kPieceLimit, text.size() - start);
    size_t next = start + length;
    if (next < text.size()) {
      // Looks back from the piece's last byte. In a 600-byte text with its only line feed at 500,
      // the first piece is bytes 0 to 499 and the next starts at 501.
      size_t feed = text.rfind('\n', next - 1);
      if (feed != std::string::npos && feed >= start) {
        length = feed - start;
        next = feed + 1;
      }
    }
    // An empty piece would clear the overlay; only an empty text may do so.
    if (length > 0 || text.empty()) records.push_back(Record(show, text.substr(start, length)));
    start = next;
  } while (start < text.size());
  return records;
}

}  // namespace portlink
