#pragma once
// The geometry of the skinned scroll bar, apart from the widget. Positions
// are measured along the bar from its own start; the arrows and the thumb
// are 25 pixels long.

namespace skinctl {

constexpr int kArrowLength = 25;

// Where the thumb starts for an owner scrolled to `pos` of `limit` on a bar
// `length` long: trunc((length - 75) / limit * pos + 0.5) + 25, clamped so
// the thumb stays between the arrows. A limit of 0 or less, or a bar of 75
// pixels or less, leaves the thumb at 25.
int ThumbPosition(int length, int limit, int pos);

// The thumb position clamped between the arrows (as ThumbPosition clamps).
int ClampThumb(int length, int thumb);

// The owner's scroll position that a dragged thumb asks for:
// limit x (thumb - 25) / (length - 75), truncated, after clamping the thumb;
// 0 when the bar has no room to move the thumb.
int ScrollTargetOfThumb(int length, int limit, int thumb);

}  // namespace skinctl
