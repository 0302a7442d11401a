/*
 * Turns a decoded picture into a bottom-up BGR still and writes it as JPEG or bitmap. StillOf puts
 * the rows in bottom-up order first and then enlarges by the resolution character, while
 * WriteStill picks the encoder from the codec letter and the name's ending. Both encoders truncate
 * an existing file and report success only after a flush. The export stamp is appended to the
 * finished JPEG, so it must come after WriteJpeg has closed the file.
 */
#include "sifter/still_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "common/clip/file_stamp.h"
#include "common/config/config_file.h"
#include "platform/codecs/jpeg.h"

namespace sifter {

namespace {

bool EndsWithNoCase(const std::filesystem::path& path, std::string_view ending) {
  std::string name = path.filename().string();
  // Guards the subtraction below, which would wrap for a name shorter than the ending.
  if (name.size() < ending.size()) return false;
  name = name.substr(name.size() - ending.size());
  return std::equal(name.begin(), name.end(), ending.begin(),
                    [](char a, char b) { return std::tolower(a) == std::tolower(b); });
}

// The division truncates: 10 and 30 give 20, 10 and 11 give 10. The list must not be empty, since
// its size is the divisor.
uint8_t Mean(std::initializer_list<uint8_t> values) {
  unsigned sum = 0;
  for (uint8_t v : values) sum += v;
  return static_cast<uint8_t>(sum / values.size());
}

// Emits the lowest byte first, whatever the host's byte order, as the bitmap format needs: 54 in 4
// bytes becomes 54, 0, 0, 0.
void Put(std::ofstream& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>(value >> (8 * i)));
}

bool WriteJpeg(const std::filesystem::path& path, const StillPicture& still, int quality) {
  std::vector<uint8_t> jpeg;
  if (!codecs::EncodeJpeg(codecs::PixelLayout::Bgr24BottomUp, still.width, still.height,
                          still.pixels.data(), quality, jpeg))
    return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
  return static_cast<bool>(out.flush());
}

std::string TimeText(const recstore::SYSTEMTIME& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%d,%d,%d,%d,%d,%d", t.wYear, t.wMonth, t.wDay, t.wHour,
                t.wMinute, t.wSecond);
  return text;
}

}  // namespace

StillPicture StillOf(const uint8_t* picture, int width, int height, bool topDown, char resolution) {
  const size_t stride = static_cast<size_t>(width) * 3;
  // Bottom row first from here on.
  std::vector<uint8_t> rows(stride * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    // A top-down source is read from its end: at height 240, y 0 takes row 239.
    const int from = topDown ? height - 1 - y : y;
    std::memcpy(rows.data() + y * stride, picture + from * stride, stride);
  }
  StillPicture still;
  if (resolution == '2' || resolution == '3') {
    still.width = width;
    still.height = height * 2;
    still.pixels.resize(stride * static_cast<size_t>(still.height));
    for (int y = 0; y < height; ++y)
      for (int copy = 0; copy < 2; ++copy)
        std::memcpy(still.pixels.data() + (2 * y + copy) * stride, rows.data() + y * stride, stride);
    return still;
  }
  if (resolution == 'a' || resolution == 'b') {
    still.width = width * 2;
    still.height = height * 2;
    const size_t out = static_cast<size_t>(still.width) * 3;
    still.pixels.resize(out * static_cast<size_t>(still.height));
    // Clamps to the last column and row, so output pixels past the final source pixel average it
    // with itself instead of reading outside the buffer.
    auto src = [&](int x, int y, int c) {
      return rows[static_cast<size_t>(std::min(y, height - 1)) * stride +
                  static_cast<size_t>(std::min(x, width - 1)) * 3 + c];
    };
    for (int y = 0; y < still.height; ++y)
      for (int x = 0; x < still.width; ++x)
        for (int c = 0; c < 3; ++c) {
          // Even output coordinates fall on a source pixel, odd ones between two: a row of 10, 30
          // becomes 10, 20, 30, 30, the last through the clamp.
          const int sx = x / 2, sy = y / 2;
          uint8_t v;
          if (x % 2 == 0 && y % 2 == 0) v = src(sx, sy, c);
          else if (y % 2 == 0) v = Mean({src(sx, sy, c), src(sx + 1, sy, c)});
          else if (x % 2 == 0) v = Mean({src(sx, sy, c), src(sx, sy + 1, c)});
          else v = Mean({src(sx, sy, c), src(sx + 1, sy, c), src(sx, sy + 1, c), src(sx + 1, sy + 1, c)});
          still.pixels[static_cast<size_t>(y) * out + static_cast<size_t>(x) * 3 + c] = v;
        }
    return still;
  }
  still.width = width;
  still.height = height;
  still.pixels = std::move(rows);
  return still;
}

bool WriteBitmap(const std::filesystem::path& path, const StillPicture& still) {
  // Rounds up to a multiple of 4: width 99 has 297 bytes of pixels and takes 300, so pad never
  // supplies more than 3.
  const uint32_t rowBytes = (static_cast<uint32_t>(still.width) * 3 + 3) & ~3u;
  const uint32_t image = rowBytes * static_cast<uint32_t>(still.height);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write("BM", 2);
  Put(out, 54 + image, 4);
  Put(out, 0, 4);
  Put(out, 54, 4);
  Put(out, 40, 4);
  Put(out, static_cast<uint32_t>(still.width), 4);
  // A positive height tells readers that the rows run bottom-up, the order StillPicture holds.
  Put(out, static_cast<uint32_t>(still.height), 4);
  Put(out, 1, 2);
  Put(out, 24, 2);
  Put(out, 0, 4);
  Put(out, image, 4);
  for (int i = 0; i < 4; ++i) Put(out, 0, 4);
  const size_t stride = static_cast<size_t>(still.width) * 3;
  const char pad[3] = {};
  for (int y = 0; y < still.height; ++y) {
    out.write(reinterpret_cast<const char*>(still.pixels.data() + y * stride),
              static_cast<std::streamsize>(stride));
    out.write(pad, static_cast<std::streamsize>(rowBytes - stride));
  }
  return static_cast<bool>(out.flush());
}

bool WriteStill(const std::filesystem::path& path, const StillPicture& still, char letter,
                const tagSEARCH_FRAME_HEADER& header) {
  switch (letter) {
    case 'S':
    case 'E':
    case 'L': {
      // The ending is tested before the file is opened, so a wrong name leaves nothing behind.
      if (!EndsWithNoCase(path, ".jpg") || !WriteJpeg(path, still, 100)) return false;
      const dvr::config::ConfigFile config;
      // The header counts cameras from 0, the settings and the stamp from 1: index 2 asks for
      // camera 3.
      const int camera = header.camera + 1;
      const std::string name =
          config.String(dvr::config::Indexed("Camera", camera), "CAMERA_NAME", "BACKUP");
      const std::string site = config.String("System", "DVR_Location", "BACKUP PC");
      return clip::stamp::AppendJpegStamp(path, static_cast<uint32_t>(camera), name,
                                          TimeText(header.time), site);
    }
    case 'H':
    case 'V':
      return EndsWithNoCase(path, ".bmp") && WriteBitmap(path, still);
    case 'J':
      if (EndsWithNoCase(path, ".jpg")) return WriteJpeg(path, still, 80);
      return EndsWithNoCase(path, ".bmp") && WriteBitmap(path, still);
    default:
      return false;
  }
}

}  // namespace sifter
