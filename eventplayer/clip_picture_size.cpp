/*
 * Looks up the width and height for a size code and codec in one constant table, keeping no state
 * between calls.
 */
#include "eventplayer/clip_picture_size.h"

namespace eventplayer {
namespace {

struct Size {
  int width, height;
  bool narrowForCodec5;  // 704 wide in MPEG-4 mode for codec 5
};

constexpr Size kDefault{320, 240, false};

constexpr Size kSizes[25] = {
    kDefault,           // 0
    {352, 288, false},  // 1
    {640, 240, false},  // 2
    {704, 288, false},  // 3
    {640, 480, false},  // 4
    {704, 576, false},  // 5
    {360, 288, false},  // 6
    {352, 240, false},  // 7
    {720, 480, true},   // 8
    {720, 240, true},   // 9
    kDefault,           // 10
    kDefault,           // 11
    {720, 576, true},   // 12
    {720, 288, true},   // 13
    {720, 288, false},  // 14
    {704, 480, false},  // 15
    {704, 240, false},  // 16
    {160, 120, false},  // 17
    {160, 112, false},  // 18
    {176, 144, false},  // 19
    kDefault,           // 20
    kDefault,           // 21
    kDefault,           // 22
    {368, 240, false},  // 23
    {368, 288, false},  // 24
};

}  // namespace

void ClipPictureSize(int code, int codec, int* width, int* height) {
  // Codes outside 0 to 24, such as -1 or 25, take the default instead of reading past the table.
  // Code 8 gives 704 x 480 for codec 5 but 720 x 480 for codec 6, since the flag narrows the width
  // and leaves the height alone.
  const Size& s = code >= 0 && code < 25 ? kSizes[code] : kDefault;
  *width = s.narrowForCodec5 && codec == 5 ? 704 : s.width;
  *height = s.height;
}

}  // namespace eventplayer
