#pragma once
// The frame dump the playback program leaves for the search program:
// "c.tmp" in the system folder's temp/, a 64-byte search frame header and
// the frame data of the header's length (an uncompressed 'N' picture).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "sifter/search_frame.h"

namespace sifter::app {

struct FrameDump {
  tagSEARCH_FRAME_HEADER header{};
  std::vector<uint8_t> data;
};

// temp/c.tmp of the system folder.
std::filesystem::path FrameDumpPath();

// Nullopt (the pane stays empty) for a file shorter than its header, a
// length above the 1,658,980-byte frame buffer, data shorter than the
// length, or an 'N' picture whose width x height x 3 exceeds its length.
std::optional<FrameDump> ReadFrameDump(const std::filesystem::path& path);

}  // namespace sifter::app
