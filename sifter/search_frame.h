#pragma once
// The frame the search workers hand to the engine (its header is the one
// the playback program's frame dump also uses), and the tables
// that turn a stored frame's codec number and size code into the letter and
// the picture size the frame decoder works with.

#include <cstddef>
#include <cstdint>
#include <ctime>

#include "common/records/search_frame.h"
#include "platform/recstore/records.h"

namespace sifter {

using dvr::records::tagSEARCH_FRAME_HEADER;

// The largest frame and picture the search handles.
inline constexpr uint32_t kFrameBufferBytes = dvr::records::kMaxSearchFrameData;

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

// The header as the frame decoder takes it: the codec number turned into its
// letter and the picture size of the resolution character.
void ToDecoderHeader(tagSEARCH_FRAME_HEADER& header);

// A local time in seconds (milliseconds dropped).
std::time_t LocalSeconds(const recstore::SYSTEMTIME& t);

}  // namespace sifter
