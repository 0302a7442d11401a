#pragma once
// The Windows LOGFONT record in its single-byte form (60 bytes), as it is
// stored in the registry and carried with overlay texts.

#include <cstdint>

namespace win {

#pragma pack(push, 1)
struct LOGFONTA {
  int32_t lfHeight;
  int32_t lfWidth;
  int32_t lfEscapement;
  int32_t lfOrientation;
  int32_t lfWeight;
  uint8_t lfItalic;
  uint8_t lfUnderline;
  uint8_t lfStrikeOut;
  uint8_t lfCharSet;
  uint8_t lfOutPrecision;
  uint8_t lfClipPrecision;
  uint8_t lfQuality;
  uint8_t lfPitchAndFamily;
  char lfFaceName[32];
};
#pragma pack(pop)
static_assert(sizeof(LOGFONTA) == 60);

}  // namespace win
