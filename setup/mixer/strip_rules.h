#pragma once
// The rules of the mixer line strips: volume and scroll position, the scroll
// actions, the strips of a destination and their pages, and a strip's layout.

#include <QRect>

namespace setup::mixer {

inline constexpr int kScrollMax = 255;
inline constexpr int kStripsPerPage = 8;

// Position 0 (top) is the loudest: 65025; 255 is 0.
unsigned VolumeOfPosition(int position);
int PositionOfVolume(unsigned volume);

enum class ScrollAction { kLineUp, kLineDown, kPageUp, kPageDown, kThumbTrack, kOther };
int ScrollTo(int position, ScrollAction action, int thumb = 0);

// A destination's strips: for playback the destination's own line first
// (strip 0, source -1), then its sources (strip i, source i - 1); for
// recording its sources only (strip i, source i).
int StripCount(int connections, bool recording);
int SourceOfStrip(int strip, bool recording);

// The strips' pages (8 a page) and the page of a strip.
int StripPageCount(int strips);
int PageOfStrip(int strip);

// A strip's controls inside its rectangle.
struct StripLayout {
  QRect label, radio, scroll, mute;
};
StripLayout LayOutStrip(const QRect& strip);
// Strip i's rectangle on the line page.
QRect StripRect(int strip);

}  // namespace setup::mixer
