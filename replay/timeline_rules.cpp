/*
 * Works out a row's cell rectangles, the four cameras of a group and the colour of a cell value.
 * The functions share no state, so each result depends on the arguments alone.
 */
#include "replay/timeline_rules.h"

namespace replay {

std::vector<QRect> LayoutCells(const QRect& row, int count) {
  std::vector<QRect> cells;
  if (count <= 0) return cells;
  // A row 100 wide from 0 with 3 cells has a step of about 33.33 and gives 0-32, 33-65 and 66-99,
  // with no gap or overlap.
  const double step = row.width() * static_cast<double>(1.0f / static_cast<float>(count));
  cells.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const int left = row.left() + static_cast<int>(i * step);
    const int right = row.left() + static_cast<int>((i + 1) * step - 1.0);
    cells.emplace_back(QPoint(left, row.top()), QPoint(right, row.bottom()));
  }
  return cells;
}

TimelineGroup SelectGroup(int group, int channels, const CameraOrder& order) {
  int groups = channels == 6 ? 2 : channels / 4;
  if (groups < 1) groups = 1;
  // With 16 channels, asking for 4 gives group 0 and asking for -1 gives group 3.
  if (group >= groups) group = 0;
  if (group < 0) group = groups - 1;
  TimelineGroup result;
  result.group = group;
  for (int row = 0; row < 4; ++row) {
    // Six channels still fill two groups of four: an entry of 6 becomes camera 0, as does an entry
    // past the order's end.
    const size_t entry = static_cast<size_t>(4 * group + row);
    int camera = entry < order.size() ? order[entry] : 0;
    if (channels > 0 && camera >= channels) camera -= channels;
    result.cameras[static_cast<size_t>(row)] = camera;
  }
  return result;
}

QColor FromColorRef(uint32_t colorRef) {
  return QColor(static_cast<int>(colorRef & 0xFF), static_cast<int>((colorRef >> 8) & 0xFF),
                static_cast<int>((colorRef >> 16) & 0xFF));
}

std::optional<QColor> CellColor(uint8_t value) {
  // Without this test 0 and 0xFF would reach the default and be drawn white, as 4 is.
  if (!IsRecordedCell(value)) return std::nullopt;
  switch (value) {
    case 1: return FromColorRef(0x00FF00);
    case 2: return FromColorRef(0x00FFFF);
    case 3: return FromColorRef(0x808000);
    case 5: return FromColorRef(0xFF00FF);
    case 6: return FromColorRef(0x8080FF);
    default: return FromColorRef(0xFFFFFF);
  }
}

}  // namespace replay
