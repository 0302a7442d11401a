/*
 * Maps the panels' cursor numbers to Qt's standard cursor shapes, with the arrow for unknown
 * numbers.
 */
#include "replay/ui/replay_cursors.h"

namespace replay {

QCursor ReplayCursor(int resource) {
  switch (resource) {
    case kCursorRegion: return QCursor(Qt::CrossCursor);
    case kCursorButton: return QCursor(Qt::PointingHandCursor);
    case kCursorRefused: return QCursor(Qt::ForbiddenCursor);
    default: return QCursor(Qt::ArrowCursor);
  }
}

}  // namespace replay
