/*
 * Computes the splash window's position and translates its text format bits into Qt flags, without
 * touching any widget.
 */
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
  // The screen flag wins when both centring flags are set.
  if (style & kSplashCenterScreen) return CenterIn(picture, screen);
  if (style & kSplashCenterParent) return CenterIn(picture, parent ? *parent : screen);
  return current;
}

int SplashTextFlags(int format) {
  int flags = format & 0x01 ? Qt::AlignHCenter : format & 0x02 ? Qt::AlignRight : Qt::AlignLeft;
  const bool oneLine = format & 0x20;
  // The default format 0x15 has 0x04 but not 0x20, so its vertical centring is ignored: the text
  // is centred across, starts at the top and wraps.
  if (oneLine && (format & 0x04))
    flags |= Qt::AlignVCenter;
  else if (oneLine && (format & 0x08))
    flags |= Qt::AlignBottom;
  else
    flags |= Qt::AlignTop;
  flags |= oneLine ? Qt::TextSingleLine : format & 0x10 ? Qt::TextWordWrap : 0;
  return flags;
}

}  // namespace skinctl
