/*
 * Reads the whole file into memory, checks the header fields against fixed limits and the real
 * byte count, and only then writes to the caller's bitmap, so a rejected file leaves that bitmap
 * as it was.
 */
#include "platform/boards/surfsim/bmp_file.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace surfsim {
namespace {

uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

constexpr int kMaxSide = 8192;

}  // namespace

bool ReadBmp24(const std::filesystem::path& file, Bitmap* bitmap) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return false;
  const uint32_t offset = U32(&bytes[10]);
  const int32_t width = static_cast<int32_t>(U32(&bytes[18]));
  const int32_t rawHeight = static_cast<int32_t>(U32(&bytes[22]));
  if (U16(&bytes[28]) != 24 || U32(&bytes[30]) != 0) return false;
  if (width <= 0 || width > kMaxSide || rawHeight == 0 || rawHeight < -kMaxSide ||
      rawHeight > kMaxSide)
    return false;
  const bool topDown = rawHeight < 0;
  const int height = topDown ? -rawHeight : rawHeight;
  // File rows are padded to a multiple of four bytes: width 5 has 15 bytes of pixels and a stride
  // of 16, width 4 needs exactly 12.
  const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
  // The first test keeps the unsigned subtraction in the second from wrapping round.
  if (offset > bytes.size() || bytes.size() - offset < stride * size_t(height)) return false;
  bitmap->width = width;
  bitmap->height = height;
  bitmap->pixels.resize(size_t(width) * 3 * size_t(height));
  for (int row = 0; row < height; ++row) {
    // A positive height means the bottom row is stored first: with 240 rows, output row 0 comes
    // from file row 239.
    const int from = topDown ? row : height - 1 - row;
    std::memcpy(&bitmap->pixels[size_t(row) * width * 3], &bytes[offset + stride * size_t(from)],
                size_t(width) * 3);
  }
  return true;
}

}  // namespace surfsim
