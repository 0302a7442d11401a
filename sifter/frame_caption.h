#pragma once
// The texts the search program writes with a picture (its caption and the
// printed page's lines) and the layout of the printed page.

#include <string>

#include "platform/win/systime.h"

namespace sifter {

// "%d/%d/%d": month/day/year for language 1033 and 2057, day/month/year for
// 3081, year/month/day for any other.
std::string FrameDateText(const win::SYSTEMTIME& time, int languageId);
// "%d:%d:%d %d": hour, minute, second, millisecond.
std::string FrameTimeText(const win::SYSTEMTIME& time);
// "Cam%02d <date> <time>" with the camera counted from 1.
std::string FrameCaption(int camera, const win::SYSTEMTIME& time, int languageId);

struct Box {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const Box&) const = default;
};

// A printed still on a page of width x height device units: the picture
// 4:3 as large as fits below a 1,000-unit text block, with a 100-unit
// margin at the sides (wide pages centre it); the text block above it holds
// five line heights, each line a 1,000-unit label column and its value.
struct StillPage {
  Box picture;
  int textTop = 0;     // picture.top - 1000
  int lineHeight = 0;  // 200
  int labelWidth = 0;  // 1000
};
StillPage LayOutStillPage(int width, int height);

}  // namespace sifter
