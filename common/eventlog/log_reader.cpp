/*
 * Reads a log file front to back in record-sized blocks and counts a short tail rather than
 * rejecting the file.
 */
#include "common/eventlog/log_reader.h"

#include <cstring>
#include <fstream>

namespace dvr::eventlog {

std::optional<tagLOG_FILE_CONTENT> ReadLogFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  tagLOG_FILE_CONTENT content;
  char block[kLogRecordSize];
  while (true) {
    in.read(block, sizeof block);
    std::streamsize got = in.gcount();
    if (got == static_cast<std::streamsize>(sizeof block)) {
      tagLOGRECORD record;
      std::memcpy(&record, block, sizeof record);
      content.blocks.push_back(record);
      continue;
    }
    // A file of 1000 bytes gives two blocks and 192 trailing bytes.
    content.trailingBytes = static_cast<uint64_t>(got);
    break;
  }
  // Reaching the end sets only eofbit and failbit; badbit means a read error.
  if (in.bad()) return std::nullopt;
  return content;
}

}  // namespace dvr::eventlog
