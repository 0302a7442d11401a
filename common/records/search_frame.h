#pragma once
// The search program's 64-byte frame header (little-endian): it heads the
// frame dump the playback program hands the search program ("c.tmp") and
// every record of the search results.

#include <cstddef>
#include <cstdint>

#include "platform/win/systime.h"

namespace dvr::records {

#pragma pack(push, 1)
struct tagSEARCH_FRAME_HEADER {
  win::SYSTEMTIME time;   // as stored with the frame
  uint32_t camera;        // 0-based
  uint32_t reserved;
  uint32_t codec;         // the codec letter: 'N' an uncompressed 24-bit picture
  uint32_t dataLength;    // bytes of the frame data that follow
  uint32_t textFlag;      // 1: the frame carries an overlay text
  char resolution[2];     // the resolution character and a zero
  uint16_t width;
  uint32_t height;        // upper 16 bits zero
  uint32_t keyFlag;       // 0 no key frame, 1 key frame, 2 a decoder refresh
  uint32_t listFlag;      // 1: may be listed
  uint8_t position[12];   // the frame's tagDB_DATA_POS
};
#pragma pack(pop)
static_assert(sizeof(tagSEARCH_FRAME_HEADER) == 64);
static_assert(offsetof(tagSEARCH_FRAME_HEADER, camera) == 16);
static_assert(offsetof(tagSEARCH_FRAME_HEADER, codec) == 24);
static_assert(offsetof(tagSEARCH_FRAME_HEADER, dataLength) == 28);
static_assert(offsetof(tagSEARCH_FRAME_HEADER, textFlag) == 32);
static_assert(offsetof(tagSEARCH_FRAME_HEADER, resolution) == 36);
static_assert(offsetof(tagSEARCH_FRAME_HEADER, width) == 38);
static_assert(offsetof(tagSEARCH_FRAME_HEADER, height) == 40);
static_assert(offsetof(tagSEARCH_FRAME_HEADER, keyFlag) == 44);
static_assert(offsetof(tagSEARCH_FRAME_HEADER, listFlag) == 48);
static_assert(offsetof(tagSEARCH_FRAME_HEADER, position) == 52);

// The search program reads a dump's frame data into a buffer of this size.
inline constexpr size_t kMaxSearchFrameData = 1'658'980;

}  // namespace dvr::records
