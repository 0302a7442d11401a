#pragma once
// CBurnProgress: the events of a recording turned into status codes for the
// sink set with SetCallback (called on the thread that records).

#include "platform/disc/burn_status.h"

namespace disc {

class CBurnProgress {
 public:
  void SetCallback(StatusSink sink) { sink_ = std::move(sink); }

  void NotifyAddProgress(int completed, int total) { Report(kStatusAdding, completed, total); }
  void NotifyBlockProgress(int completed, int total) { Report(kStatusBlocks, completed, total); }
  void NotifyTrackProgress(int current, int total) { Report(kStatusTrack, current, total); }
  void NotifyPreparingBurn(int seconds) { Report(kStatusStart, seconds, 1); }
  void NotifyBurnComplete(int status) { Report(kStatusCompleted, status, 1); }

 private:
  void Report(int code, int n, int total) {
    if (sink_) sink_(code, n, total);
  }
  StatusSink sink_;
};

}  // namespace disc
