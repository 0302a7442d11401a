/*
 * Plain arithmetic without widgets or state: it converts between mixer volume and scroll position,
 * works out scroll steps, and maps strips to sources, pages and rectangles. The scroll scale is
 * upside down, so a larger position means a lower volume.
 */
#include "setup/mixer/strip_rules.h"

#include <algorithm>

namespace setup::mixer {

unsigned VolumeOfPosition(int position) {
  return static_cast<unsigned>(65025 - 255 * std::clamp(position, 0, kScrollMax));
}

int PositionOfVolume(unsigned volume) {
  // 32768 / 255 is 128, giving position 127; 65535 gives 257 and so -2, which the clamp brings to
  // 0.
  return std::clamp(kScrollMax - static_cast<int>(volume / 255), 0, kScrollMax);
}

int ScrollTo(int position, ScrollAction action, int thumb) {
  switch (action) {
    case ScrollAction::kLineUp:
      return std::max(position - 1, 0);
    case ScrollAction::kLineDown:
      return std::min(position + 1, kScrollMax);
    case ScrollAction::kPageUp:
      return position < 5 ? 0 : position - 4;
    case ScrollAction::kPageDown:
      // From 250 a page goes to 254; from 251 on it stops at 255.
      return position >= 251 ? kScrollMax : position + 4;
    case ScrollAction::kThumbTrack:
      return std::clamp(thumb, 0, kScrollMax);
    case ScrollAction::kOther:
      break;
  }
  return position;
}

int StripCount(int connections, bool recording) {
  return std::max(connections, 0) + (recording ? 0 : 1);
}

int SourceOfStrip(int strip, bool recording) { return recording ? strip : strip - 1; }

// Rounds up: 8 strips make one page, 9 make two.
int StripPageCount(int strips) { return strips <= 0 ? 0 : (strips - 1) / kStripsPerPage + 1; }

int PageOfStrip(int strip) { return std::max(strip, 0) / kStripsPerPage; }

StripLayout LayOutStrip(const QRect& strip) {
  const int top = strip.top();
  const int h = strip.height();
  const auto row = [&](double from, double to) {
    const int y0 = top + static_cast<int>(from * h);
    const int y1 = top + static_cast<int>(to * h);
    return QRect(strip.left(), y0, strip.width(), y1 - y0);
  };
  return {row(0.0, 0.1), row(0.12, 0.22), row(0.24, 0.88), row(0.9, 1.0)};
}

QRect StripRect(int strip) {
  const int left = (strip % kStripsPerPage) * 58 + 180;
  // Both corners are inclusive, so a strip is 51 wide and 151 high; strip 9 is second on its page,
  // at left 238.
  return QRect(QPoint(left, 40), QPoint(left + 50, 190));
}

}  // namespace setup::mixer
