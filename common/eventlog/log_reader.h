#pragma once
// Reading a log file as it lies on disk: its records in file order.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "common/eventlog/log_record.h"

namespace dvr::eventlog {

struct tagLOG_FILE_CONTENT {
  // Every whole 404-byte block, the header block included.
  std::vector<tagLOGRECORD> blocks;
  // Bytes after the last whole block (a damaged or still growing file).
  uint64_t trailingBytes = 0;
};

// nullopt when the file cannot be opened or read.
std::optional<tagLOG_FILE_CONTENT> ReadLogFile(const std::filesystem::path& path);

}  // namespace dvr::eventlog
