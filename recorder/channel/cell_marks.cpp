/*
 * Works out the title text of a cell and the place of a privacy mask at the cell's size.
 */
#include "recorder/channel/cell_marks.h"

#include <cstring>

namespace channel {

std::string CameraTitle(int cameraNumber, const char* name, size_t nameSize) {
  const std::string number = std::to_string(cameraNumber + 1);
  // strnlen keeps a name that fills its field without a closing zero from being read past
  // nameSize.
  const size_t length = name ? strnlen(name, nameSize) : 0;
  if (length == 0) return number;
  return number + " : " + std::string(name, length);
}

std::optional<QRect> ScaleMask(const dvr::config::tagRECT& mask, int baseWidth, int baseHeight,
                               int width, int height) {
  if (baseWidth <= 0 || baseHeight <= 0) return std::nullopt;
  // From base width 352 to 704, left 9 and right 20 give x1 = 20 and x2 = 40, so columns 20 to 39.
  const int x1 = int((int64_t(mask.left) + 1) * width / baseWidth);
  const int x2 = int(int64_t(mask.right) * width / baseWidth);
  const int y1 = int((int64_t(mask.top) + 1) * height / baseHeight);
  const int y2 = int(int64_t(mask.bottom) * height / baseHeight);
  return QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1));  // right and bottom exclusive
}

}  // namespace channel
