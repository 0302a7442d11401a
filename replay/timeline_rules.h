#pragma once
// The timeline's rules apart from its drawing: the cells of a row, the
// cameras of a group and the colour of a cell's value.

#include <QColor>
#include <QRect>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "replay/display_layout.h"

namespace replay {

// `count` cells across a row: cell i spans left + trunc(i x step) to
// left + trunc((i + 1) x step - 1.0) (both inclusive), step = the row's
// width times 1/count as a single-precision value, computed in double
// precision; each cell keeps the row's top and bottom.
std::vector<QRect> LayoutCells(const QRect& row, int count);

// The group shown after asking for `group`: wrapped into 0..G-1, where G is
// channels / 4, but 2 for 6 channels (at least 1); each row's camera is the
// camera order's entry 4g + row, less `channels` when it is that or more.
struct TimelineGroup {
  int group = 0;
  std::array<int, 4> cameras{};
};
TimelineGroup SelectGroup(int group, int channels, const CameraOrder& order);

// The colour a day-map or minute-map value is drawn in: 1 green, 2 yellow,
// 3 0x808000, 5 magenta, 6 0x8080FF (COLORREF, 0x00BBGGRR), any other
// recorded value white. 0 and 0xFF (a cell the database never wrote) are
// not recorded: nothing is drawn and a click on them does nothing.
std::optional<QColor> CellColor(uint8_t value);
inline bool IsRecordedCell(uint8_t value) { return value != 0 && value != 0xFF; }

// A COLORREF as a colour.
QColor FromColorRef(uint32_t colorRef);

}  // namespace replay
