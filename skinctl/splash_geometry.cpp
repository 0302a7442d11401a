#include "skinctl/splash_geometry.h"

namespace skinctl {

namespace {

QPoint CenterIn(QSize picture, const QRect& area) {
  return {area.left() + (area.width() - picture.width()) / 2,
          area.top() + (area.height() - picture.height()) / 2};
}

}  // namespace

QPoint SplashPosition(QSize picture, int style, const QRect& screen,
                      const std::optional<QRect>& parent, QPoint current) {
  if (style & kSplashCenterScreen) return CenterIn(picture, screen);
  if (style & kSplashCenterParent) return CenterIn(picture, parent ? *parent : screen);
  return current;
}

}  // namespace skinctl
