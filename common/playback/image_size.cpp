/*
 * Looks a picture-size code up in a fixed table and writes its width and height, taking the
 * narrower width when flag is 1 and the codec is listed for that code.
 */
#include "common/playback/image_size.h"

#include <initializer_list>

namespace replay {
namespace {

struct SizeEntry {
  int width, height;
  int narrowWidth;                   // 0: no narrow variant
  std::initializer_list<int> codecs;  // codecs of the narrow variant
};

// The code is the row index, so rows must keep their places, and the range test in GetImageSize
// must follow the row count.
const SizeEntry kSizes[26] = {
    {320, 240, 0, {}},         // 0
    {352, 288, 0, {}},         // 1
    {640, 240, 0, {}},         // 2
    {704, 288, 0, {}},         // 3
    {640, 480, 0, {}},         // 4
    {704, 576, 0, {}},         // 5
    {360, 288, 0, {}},         // 6
    {352, 240, 0, {}},         // 7
    {720, 480, 704, {5}},      // 8
    {720, 240, 704, {5, 8}},   // 9
    {320, 240, 0, {}},         // 10
    {720, 288, 704, {5, 8}},   // 11
    {720, 576, 704, {5}},      // 12
    {720, 288, 704, {5, 6, 8}},  // 13
    {720, 288, 0, {}},         // 14
    {704, 480, 0, {}},         // 15
    {704, 240, 0, {}},         // 16
    {160, 120, 0, {}},         // 17
    {160, 112, 0, {}},         // 18
    {176, 144, 0, {}},         // 19
    {176, 112, 0, {}},         // 20
    {180, 144, 0, {}},         // 21
    {180, 112, 0, {}},         // 22
    {368, 240, 352, {8}},      // 23
    {368, 288, 352, {8}},      // 24
    {160, 112, 0, {}},         // 25
};

}  // namespace

void GetImageSize(int code, int* width, int* height, int flag, int codec) {
  const SizeEntry& e = code >= 0 && code <= 25 ? kSizes[code] : kSizes[0];
  int w = e.width;
  // Code 9 with flag 1 gives 704 x 240 for codec 8 but 720 x 240 for codec 6.
  if (flag == 1)
    for (int c : e.codecs)
      if (c == codec) w = e.narrowWidth;
  if (width) *width = w;
  if (height) *height = e.height;
}

}  // namespace replay
