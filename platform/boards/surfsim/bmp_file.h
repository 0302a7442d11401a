#pragma once
// Reads an uncompressed 24-bit BMP file.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace surfsim {

struct Bitmap {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // B, G, R; top row first; no row padding
};

// False for a file that is missing, short, or not a 24-bit uncompressed BMP.
bool ReadBmp24(const std::filesystem::path& file, Bitmap* bitmap);

}  // namespace surfsim
