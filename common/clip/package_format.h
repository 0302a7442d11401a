#pragma once
// The clip package: one executable file, the extractor program followed by
// the packed files, each a zlib stream, then one record per file and a
// trailer. All integers are 32-bit little-endian, offsets from the file start:
//
//   [extractor program][stream 0]...[stream N-1][record 0]...[record N-1]
//   [N]["1.10"]["!MOSK_SFX!"]
//
//   record = [stream offset][uncompressed size, low 32 bits][stream length]
//            [name, L bytes, no terminator, no folder part][L]
//
// The reader works from the end: marker, version, count, then the records
// N-1 down to 0, each from its end.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace clip::package {

inline constexpr std::string_view kMarker = "!MOSK_SFX!";
inline constexpr std::string_view kVersion = "1.10";
// Marker, version and count.
inline constexpr size_t kTrailerFixedSize = 18;
// A record without its name.
inline constexpr size_t kRecordFixedSize = 16;

inline constexpr uint32_t kMaxEntries = 256;
inline constexpr uint32_t kMaxNameLength = 998;

// A name a package may carry: 1 to kMaxNameLength bytes, no '/', '\', ':',
// NUL or control character, not "." or "..".
bool IsPlainEntryName(std::string_view name);

}  // namespace clip::package
