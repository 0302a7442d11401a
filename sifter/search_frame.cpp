/*
 * Turns stored frame headers into the form the search passes around, and that into the form the
 * frame decoder takes. FrameHeaderOf keeps the codec as a number and the size as one character.
 * ToDecoderHeader later swaps the number for a letter and looks up the picture size from the
 * character. LocalSeconds gives the whole-second times that the range checks compare.
 */
#include "sifter/search_frame.h"

#include <cstring>

namespace sifter {

char CodecLetter(int codec) {
  switch (codec) {
    case 1: return 'H';
    case 2: return 'M';
    case 3: return 'V';
    case 5: return 'E';
    case 6: return 'S';
    case 7: return 'D';
    case 8: return 'L';
    default: return 'J';
  }
}

char ResolutionChar(int sizeCode) {
  if (sizeCode >= 0 && sizeCode < 10) return static_cast<char>('0' + sizeCode);
  // Code 10 gives 97, 'a', and code 12 gives 99, 'c', which PictureSizeOf reads as 720x576.
  return static_cast<char>(sizeCode + 87);
}

void PictureSizeOf(char resolution, char letter, int& width, int& height) {
  struct Size {
    int w, h;
  };
  auto set = [&](Size s) {
    width = s.w;
    height = s.h;
  };
  switch (resolution) {
    case '0': return set({320, 240});
    case '1': return set({352, 288});
    case '2': case '6': return set({640, 240});
    case '3': return set({704, 288});
    case '4': return set({640, 480});
    case '5': return set({704, 576});
    case '7': return set({352, 240});
    case '8': return set({720, 480});
    case '9': return set({720, 240});
    case 'a': case 'k': case 'l': case 'm': return;
    case 'b': case 'e': return set({720, 288});
    case 'c': return set({720, 576});
    // The one size that depends on the codec: 'E' is 720 wide, the other letters 704.
    case 'd': return set(letter == 'E' ? Size{720, 288} : Size{704, 288});
    case 'f': return set({704, 480});
    case 'g': return set({704, 240});
    case 'h': return set({160, 120});
    case 'i': case 'p': return set({160, 112});
    case 'j': return set({176, 144});
    case 'n': return set({368, 240});
    case 'o': return set({368, 288});
    default: return set({320, 240});
  }
}

tagSEARCH_FRAME_HEADER FrameHeaderOf(const recstore::tagSAVEPARAM& stored,
                                     const recstore::tagDB_DATA_POS& position) {
  tagSEARCH_FRAME_HEADER h{};
  h.time = stored.time;
  h.camera = stored.camera;
  h.codec = stored.codec;
  h.keyFlag = stored.keyFrame;
  // A record longer than its picture data carries a text: 1000 of 1040 bytes gives 1, 1000 of 1000
  // gives 0.
  h.textFlag = stored.dataLength < stored.totalLength ? 1 : 0;
  h.dataLength = stored.dataLength;
  h.resolution[0] = ResolutionChar(stored.sizeCode);
  h.listFlag = 1;
  static_assert(sizeof h.position == sizeof position);
  std::memcpy(h.position, &position, sizeof position);
  return h;
}

// Run it once per header: a second pass would take the letter for a codec number and turn it into
// 'J'.
void ToDecoderHeader(tagSEARCH_FRAME_HEADER& header) {
  header.codec = CodecLetter(static_cast<int>(header.codec));
  int width = header.width, height = static_cast<int>(header.height);
  PictureSizeOf(header.resolution[0], static_cast<char>(header.codec), width, height);
  header.width = static_cast<uint16_t>(width);
  header.height = static_cast<uint32_t>(height);
}

std::time_t LocalSeconds(const recstore::SYSTEMTIME& t) {
  std::tm tm = win::TmFromSystemTime(t);
  return std::mktime(&tm);
}

}  // namespace sifter
