#pragma once
// The board's quad picture (split 4): one preview picture holding the four
// cameras of the page, top left, top right, bottom left, bottom right. Each
// quarter is cut out into a picture of its own, in the same pixel format.

#include <cstdint>
#include <vector>

namespace recorder {

// Board preview formats: 0 is 24-bit B, G, R with the bottom row first; 1 is
// U Y V Y with the top row first.
inline constexpr int kPreviewBgr24 = 0;
inline constexpr int kPreviewUyvy = 1;

// Bytes a pixel of a preview format.
int PreviewPixelBytes(int pixelFormat);

// Cuts quarter 0..3 of a width x height picture into `out` (resized to the
// quarter). False when the picture is shorter than its size says or the
// quarter would split a U Y V Y pixel pair.
bool CutQuarter(const uint8_t* picture, uint32_t length, int width, int height, int pixelFormat,
                int quarter, std::vector<uint8_t>* out);

}  // namespace recorder
