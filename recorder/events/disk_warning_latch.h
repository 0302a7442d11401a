#pragma once
// The database-warning flag: the first frame the recorded-video database
// refuses raises one EK_DISK_WARNING; the next is raised only after a frame
// was stored in between. Shared by every capture thread.

#include <atomic>

namespace events {

class CDiskWarningLatch {
 public:
  // True for the refusal that should raise the warning.
  bool TryRaise() { return !raised_.exchange(true); }
  // Only a frame the database actually stored clears it.
  void OnFrameStored() { raised_.store(false); }
  bool IsRaised() const { return raised_.load(); }

 private:
  std::atomic<bool> raised_{false};
};

}  // namespace events
