/*
 * Turns a picture's width and height into a small code by scanning a fixed table, after two
 * special cases.
 */
#include "recorder/channel/image_size_code.h"

namespace channel {
namespace {

struct SizeCode {
  int width, height, code;
};

constexpr SizeCode kCodes[] = {
    {352, 288, 1},  {640, 240, 2},  {640, 480, 4},  {704, 576, 5},  {360, 288, 6},
    {352, 240, 7},  {720, 480, 8},  {720, 240, 9},  {720, 576, 12}, {704, 288, 13},
    {704, 480, 15}, {704, 240, 16}, {160, 120, 17}, {176, 144, 19}, {176, 112, 20},
    {180, 144, 21}, {180, 112, 22}, {368, 240, 23}, {368, 288, 24}, {160, 112, 25},
};

}  // namespace

int GetImageSizeCode(int width, int height, int cameraType) {
  if (width == 320) return 0;
  // Depends on the camera type, so it has no row. Code 13 is also that of 704 x 288: a code does
  // not lead back to one size.
  if (width == 720 && height == 288) return cameraType != 0 ? 14 : 13;
  for (const SizeCode& c : kCodes)
    if (c.width == width && c.height == height) return c.code;
  return 0;
}

}  // namespace channel
