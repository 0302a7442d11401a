/*
 * Formats a frame's date, time and camera for captions, and works out where the picture and text
 * block go on a printed page using integer arithmetic only.
 */
#include "sifter/frame_caption.h"

#include <cstdio>

namespace sifter {

std::string FrameDateText(const win::SYSTEMTIME& t, int languageId) {
  char text[48];
  if (languageId == 1033 || languageId == 2057)
    std::snprintf(text, sizeof text, "%d/%d/%d", t.wMonth, t.wDay, t.wYear);
  else if (languageId == 3081)
    std::snprintf(text, sizeof text, "%d/%d/%d", t.wDay, t.wMonth, t.wYear);
  else
    std::snprintf(text, sizeof text, "%d/%d/%d", t.wYear, t.wMonth, t.wDay);
  return text;
}

std::string FrameTimeText(const win::SYSTEMTIME& t) {
  char text[48];
  std::snprintf(text, sizeof text, "%d:%d:%d %d", t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
  return text;
}

std::string FrameCaption(int camera, const win::SYSTEMTIME& time, int languageId) {
  char text[24];
  // Cameras are counted from 0 inside the program, so camera 0 reads "Cam01".
  std::snprintf(text, sizeof text, "Cam%02d", camera + 1);
  return std::string(text) + " " + FrameDateText(time, languageId) + " " + FrameTimeText(time);
}

StillPage LayOutStillPage(int width, int height) {
  constexpr int kTextBlock = 1000;
  StillPage page;
  // Width is the limit here. A 5000 x 7000 page gives a picture of 4800 x 3600 at left 100, top
  // (7000 - 3600 - 1200) / 2 + 1000 = 2100.
  if (width < (height - kTextBlock) * 4 / 3) {
    page.picture.width = width - 200;
    page.picture.height = (3 * width - 600) / 4;
    page.picture.left = 100;
    page.picture.top = (height - page.picture.height - 1200) / 2 + kTextBlock;
  } else {
    // Height is the limit here. A 10000 x 6000 page gives 6400 x 4800 at left 1700, top 1100.
    page.picture.height = height - 1200;
    page.picture.width = (4 * height - 4800) / 3;
    page.picture.top = 1100;
    page.picture.left = (width - page.picture.width - 200) / 2;
  }
  page.textTop = page.picture.top - kTextBlock;
  page.lineHeight = kTextBlock / 5;
  page.labelWidth = kTextBlock;
  return page;
}

}  // namespace sifter
