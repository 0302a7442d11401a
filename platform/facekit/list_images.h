#pragma once
// The twelve images of a skinned list (scroll bars, header, corner), cut at
// fixed offsets from one item's normal image (state 2). The layout, relative
// to the image's top-left corner (x, y), as left, top, right, bottom:
//   vertical up arrow      x,    y,    x+12, y+21
//   vertical down arrow    x,    y+22, x+12, y+43
//   vertical thumb         x,    y+44, x+12, y+59
//   vertical track         x,    y+74, x+12, y+75
//   horizontal left arrow  x+13, y,    x+34, y+12
//   horizontal right arrow x+13, y+13, x+34, y+25
//   horizontal thumb       x+13, y+26, x+28, y+38
//   horizontal track       x,    y+61, x+1,  y+73
//   header background      x+13, y+39, x+14, y+60
//   header separator       x+13, y+61, x+14, y+82
//   pressed header item    x+15, y+39, x+16, y+60
//   corner                 x,    y+76, x+12, y+88
// so the image is at least 34 x 88 pixels. The default skin draws its list
// items (backupSkin item 64, searchSkin item 179) in this layout.

#include <array>
#include <optional>

#include <QRect>

namespace facekit {

enum ListImage {
  kListUpArrow, kListDownArrow, kListVThumb, kListVTrack,
  kListLeftArrow, kListRightArrow, kListHThumb, kListHTrack,
  kListHeader, kListHeaderSeparator, kListHeaderPressed, kListCorner,
  kListImageCount
};
constexpr int kListImageWidth = 34;
constexpr int kListImageHeight = 88;

using ListImages = std::array<QRect, kListImageCount>;

// The twelve rectangles in the skin bitmap, from an image whose top-left
// corner is given.
ListImages CutListImages(QPoint origin);
// The same from a skin item's normal image; nullopt when the item has no
// normal image or it is smaller than the layout.
std::optional<ListImages> ListImagesOfItem(int item);

}  // namespace facekit
