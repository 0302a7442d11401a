#pragma once
// Still pictures of the search saved to files: the doubled copy of field
// and quarter pictures, JPEG (with the export stamp where the frame's codec
// asks for it) and Windows bitmap files.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "sifter/search_frame.h"

namespace sifter {

// A 24-bit BGR picture, bottom row first.
struct StillPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
};

// The picture as saved: resolution '2' and '3' (half-height fields) with
// every row twice; 'a' and 'b' doubled both ways, the pixels between source
// pixels their means; others as they are.
StillPicture StillOf(const uint8_t* picture, int width, int height, bool topDown, char resolution);

// Writes by codec letter: 'S', 'E', 'L' JPEG quality 100 and the stamp
// (camera, its CAMERA_NAME, the site's DVR_Location, the frame time);
// 'H' and 'V' bitmap; 'J' JPEG quality 80 or bitmap by the name's ending.
// False (nothing written) for a name without the ending the letter needs,
// another letter, or a write error.
bool WriteStill(const std::filesystem::path& path, const StillPicture& still, char letter,
                const tagSEARCH_FRAME_HEADER& header);

// A bitmap file: 14-byte file header, 40-byte info header, rows bottom-up
// padded to 4 bytes.
bool WriteBitmap(const std::filesystem::path& path, const StillPicture& still);

}  // namespace sifter
