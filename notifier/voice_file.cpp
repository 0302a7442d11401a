/*
 * Loads a WAVE file whole into memory and hands out its format and sample bytes. LoadVoiceFile
 * runs its checks in a fixed order and returns the code of the first that fails; the caller's
 * VoiceSound is written only after all have passed.
 */
#include "notifier/voice_file.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace notifier {

namespace {

constexpr int kMaxRate = 9000;
// The 16 bytes of plain PCM fields, plus the 2-byte extension size that some writers add.
constexpr uint32_t kMaxFormatChunk = 18;
// A voice message of minutes; larger files are not read into memory.
constexpr std::uintmax_t kMaxFileBytes = 16u << 20;

// Works from the highest byte down: 40 1F gives 0x1F, then 0x1F40 = 8000. The caller must make
// sure that the bytes exist.
uint32_t Le(const std::string& b, size_t at, int bytes) {
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(b[at + i]);
  return value;
}

// The chunk `id` among the chunks of the WAVE form: its offset and length.
bool FindChunk(const std::string& file, const char* id, size_t& at, uint32_t& length) {
  size_t pos = 12;
  while (pos + 8 <= file.size()) {
    const uint32_t size = Le(file, pos + 4, 4);
    if (std::memcmp(file.data() + pos, id, 4) == 0) {
      // The length is the one the file states; the caller compares it with the file's real size.
      at = pos + 8;
      length = size;
      return true;
    }
    pos += 8 + size + (size & 1);
  }
  return false;
}

}  // namespace

int LoadVoiceFile(const std::string& path, VoiceSound& sound) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return -1;
  std::error_code ec;
  // On an error file_size returns the largest value, so `!ec` keeps that from counting as a large
  // file.
  if (std::filesystem::file_size(path, ec) > kMaxFileBytes && !ec) return -12;
  const std::string file((std::istreambuf_iterator<char>(in)), {});
  if (file.size() < 12 || file.compare(0, 4, "RIFF") != 0 || file.compare(8, 4, "WAVE") != 0)
    return -2;
  size_t at = 0;
  uint32_t length = 0;
  if (!FindChunk(file, "fmt ", at, length)) return -3;
  // Must come before the fields are read, which reach up to byte 15 of the chunk.
  if (length < 16 || length > kMaxFormatChunk || at + length > file.size()) return -6;
  const uint32_t tag = Le(file, at, 2), channels = Le(file, at + 2, 2), rate = Le(file, at + 4, 4);
  const uint32_t bits = Le(file, at + 14, 2);
  if (tag != 1 || channels != 1 || rate == 0 || rate > kMaxRate || (bits != 8 && bits != 16))
    return -7;
  if (!FindChunk(file, "data", at, length)) return -9;
  if (length == 0) return -10;
  if (at + length > file.size()) return -13;
  sound.format = {1, static_cast<int>(rate), static_cast<int>(bits)};
  sound.frames.assign(file.begin() + static_cast<std::ptrdiff_t>(at),
                      file.begin() + static_cast<std::ptrdiff_t>(at + length));
  return 1;
}

}  // namespace notifier
