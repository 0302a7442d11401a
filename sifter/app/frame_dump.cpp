/*
 * Reads a saved frame from disk, header first and then its data. Each size is checked before it is
 * used, and a failed check gives no frame instead of a partial one.
 */
#include "sifter/app/frame_dump.h"

#include <cstdlib>
#include <fstream>

#include "platform/win/paths.h"

namespace sifter::app {

std::filesystem::path FrameDumpPath() { return win::SystemRoot() / "temp" / "c.tmp"; }

std::optional<FrameDump> ReadFrameDump(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  FrameDump dump;
  if (!in.read(reinterpret_cast<char*>(&dump.header), sizeof dump.header)) return std::nullopt;
  const uint32_t length = dump.header.dataLength;
  // Checked before the resize, so a damaged length cannot ask for a huge buffer.
  if (length > kFrameBufferBytes) return std::nullopt;
  if (dump.header.codec == 'N') {
    // The height may be negative, so its absolute value counts: 320 x -240 needs 230,400 bytes.
    // The product is formed in 64 bits to keep it from wrapping.
    const uint64_t picture = uint64_t{dump.header.width} *
                             static_cast<uint64_t>(std::abs(static_cast<int32_t>(dump.header.height))) * 3;
    if (picture > length) return std::nullopt;
  }
  dump.data.resize(length);
  if (length > 0 && !in.read(reinterpret_cast<char*>(dump.data.data()), length)) return std::nullopt;
  return dump;
}

}  // namespace sifter::app
