#pragma once
// The wire layouts of the replies that carry recorded frames and maps on the
// main port: the 30-byte frame reply ("ED", "EG"), the 25-byte binary "EH"
// header, the "EX" error reply, the codec letters and resolution characters,
// and the picture sizes behind the stored image-size codes.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/recstore/records.h"

namespace rgate {

// The codec letter of a stored codec kind ("0" for a kind without one).
char CodecLetter(int codec);
// The resolution character of a stored image-size code: a lowercase
// hexadecimal digit, codes above 15 going on with the letters after "f";
// "2" reads "6".
char RecordedResolutionChar(int sizeCode);

// "EX", the 2-character code and 28 zero bytes.
std::string ErrorReply(std::string_view code);
// A map reply: the code, 18 zero bytes, the length as 8 digits, 4 zero
// bytes, then the map.
std::string MapReply(std::string_view code, const uint8_t* map, int length);

// The 30 (withPictureLength: 38) parameter bytes of a recorded frame reply.
std::string FrameReplyParams(const recstore::tagSAVEPARAM& frame, std::string_view camera,
                             long long dataLength, bool atRestart, long long pictureLength = -1);
// The 25 bytes after "EH"; keyFlag is byte 18 as the caller decided it.
inline constexpr size_t kStepHeaderBytes = 25;
std::string StepHeader(const recstore::tagSAVEPARAM& frame, int keyFlag);
// The same bytes written to `out` (room for kStepHeaderBytes), for a message
// built without a string of its own.
void WriteStepHeader(char* out, const recstore::tagSAVEPARAM& frame, int keyFlag);

// Picture sizes of the image-size codes as the motion search decodes them
// and as playback announces them (the two tables differ in a few codes).
struct PictureSize {
  int width, height;
};
PictureSize SearchPictureSize(int sizeCode);
PictureSize PlaybackPictureSize(int sizeCode);

// The date fields every recorded-data request shares: year 2000 to 3000,
// month 1 to 12, day 1 to 31, hour 0 to 24 as far as given (-1: not given).
bool IsRequestDate(int year, int month, int day, int hour);

// Little-endian and big-endian integers into and out of byte texts.
void PutLe16(std::string& out, uint32_t value);
void PutLe32(std::string& out, uint32_t value);
void PutBe16(std::string& out, uint32_t value);
uint32_t ReadLe16(const char* at);
uint32_t ReadLe32(const char* at);
uint32_t ReadBe16(const char* at);
// The 9-byte time of the search hits ("ET", "MS"): year (big-endian),
// month, day, hour, minute, second, milliseconds (big-endian).
void PutBeTime(std::string& out, const recstore::SYSTEMTIME& t);

}  // namespace rgate
