#pragma once
// The frame handed from the search workers to the engine, and the tables
// that turn a stored frame's codec number and size code into the letter and
// the picture size the frame decoder works with.

#include <cstddef>
#include <cstdint>

#include "platform/recstore/records.h"

namespace sifter {

#pragma pack(push, 1)
struct tagSEARCH_FRAME_HEADER {
  recstore::SYSTEMTIME time;  // as stored with the frame
  int32_t camera;             // 0-based
  int32_t reserved;
  int32_t codec;              // letter: 'J', 'M', 'V', 'S', 'E', 'N', 'L', 'H', 'D'
  int32_t length;             // bytes of frame data
  int32_t text;               // 1: the frame carries an overlay text
  char resolution[2];         // the size code as one character, and a zero
  uint16_t width;
  int32_t height;
  int32_t keyFrame;  // 0 no, 1 key frame, 2 key frame handed over only for decoding
  int32_t listed;    // 1 may be listed, 0 decode-only
  recstore::tagDB_DATA_POS position;
};
#pragma pack(pop)
static_assert(sizeof(tagSEARCH_FRAME_HEADER) == 64);
static_assert(offsetof(tagSEARCH_FRAME_HEADER, codec) == 24);
static_assert(offsetof(tagSEARCH_FRAME_HEADER, resolution) == 36);
static_assert(offsetof(tagSEARCH_FRAME_HEADER, keyFrame) == 44);
static_assert(offsetof(tagSEARCH_FRAME_HEADER, position) == 52);

// The largest frame and picture the search handles.
inline constexpr uint32_t kFrameBufferBytes = 1658980;

// Stored codec number to letter: 1 'H', 2 'M', 3 'V', 5 'E', 6 'S', 7 'D',
// 8 'L', else 'J'.
char CodecLetter(int codec);
// The size code as one character: 0..15 a lower-case hexadecimal digit,
// from 16 the character code + 87.
char ResolutionChar(int sizeCode);
// The picture size of a resolution character; 'a', 'k', 'l' and 'm' keep the
// size given.
void PictureSizeOf(char resolution, char letter, int& width, int& height);

// A stored frame's header as the worker hands it over (list flag 1).
tagSEARCH_FRAME_HEADER FrameHeaderOf(const recstore::tagSAVEPARAM& stored,
                                     const recstore::tagDB_DATA_POS& position);

}  // namespace sifter
