/*
 * Gathers areas by store and window until Flush sends each pair once. The pointers are not owned
 * and must stay valid until then.
 */
#include "recorder/channel/window_flush.h"

#include <QBackingStore>
#include <QRegion>

namespace channel {

void CWindowFlush::Add(QBackingStore* store, QWindow* window, const QRect& area) {
  for (Pending& pending : pending_)
    if (pending.store == store && pending.window == window) {
      pending.bounds |= area;
      return;
    }
  pending_.push_back({store, window, area});
}

void CWindowFlush::Flush() {
  for (const Pending& pending : pending_) pending.store->flush(QRegion(pending.bounds), pending.window);
  // Emptied so that the next Flush starts afresh.
  pending_.clear();
}

}  // namespace channel
