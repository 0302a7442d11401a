#pragma once
// Test helpers: a fresh system folder with the simulator's settings, and a
// receiver for the board callbacks that records what arrives and notices
// anything that arrives after it was told the board stopped.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/boards/m4board_abi.h"
#include "platform/win/tests/temp_root.h"

namespace boards_test {

// A system folder whose m4sim.ini installs `boards` boards.
class SimRoot : public TempRoot {
 public:
  explicit SimRoot(int boards, int hornBoards = 1, int previewFormat = M4_FORMAT_UYVY) {
    std::ofstream(path() / "m4sim.ini") << "[M4Sim]\nBoards=" << boards
                                        << "\nFrameRate=30\nLoopSeconds=1\nPreviewFormat="
                                        << previewFormat << "\n[Horn]\nBoards=" << hornBoards
                                        << "\n";
  }
};

struct EncodedRecord {
  int channel;
  int kind;
  std::vector<uint8_t> data;
  int width, height, loss;
};

struct PreviewRecord {
  int channel;
  uint32_t status;
  int width, height;
  std::vector<uint8_t> data;
};

class BoardReceiver {
 public:
  static void OnEncoded(void* context, tagM4_ENCODE_FRAME* f) {
    auto* self = static_cast<BoardReceiver*>(context);
    if (self->self_ != self) std::abort();  // not the registered context
    if (const int ms = self->holdOnceMs.exchange(0); ms > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    self->Record(EncodedRecord{int(f->channel), f->kind,
                               std::vector<uint8_t>(f->data, f->data + (f->data ? f->length : 0)),
                               int(f->width), int(f->height), int(f->videoLoss)});
  }
  static void OnPreview(void* context, tagM4_PREVIEW_FRAME* f) {
    auto* self = static_cast<BoardReceiver*>(context);
    if (self->self_ != self) std::abort();  // not the registered context
    self->Record(PreviewRecord{int(f->channel), f->status, int(f->width), int(f->height),
                               std::vector<uint8_t>(f->data, f->data + f->length)});
  }

  // The next encoded-data callback keeps the board this long.
  std::atomic<int> holdOnceMs{0};

  // Calls after this count as late.
  void MarkEncodedStopped() { encodedStopped_ = true; }
  void MarkPreviewStopped() { previewStopped_ = true; }
  int late() const { return late_; }

  // Waits (up to 10 s) until pred holds over the records; false on time-out.
  bool WaitFor(const std::function<bool()>& pred) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), pred);
  }
  // Under the lock: for use inside WaitFor predicates and after waiting.
  std::vector<EncodedRecord> encoded;
  std::vector<PreviewRecord> previews;
  std::mutex mutex_;

  int Count(int channel, int kind) {
    int n = 0;
    for (const auto& r : encoded) n += r.channel == channel && r.kind == kind;
    return n;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    encoded.clear();
    previews.clear();
  }

 private:
  void Record(EncodedRecord r) {
    if (encodedStopped_) ++late_;
    std::lock_guard lock(mutex_);
    encoded.push_back(std::move(r));
    changed_.notify_all();
  }
  void Record(PreviewRecord r) {
    if (previewStopped_) ++late_;
    std::lock_guard lock(mutex_);
    previews.push_back(r);
    changed_.notify_all();
  }

  const BoardReceiver* const self_ = this;
  std::condition_variable changed_;
  std::atomic<bool> encodedStopped_{false}, previewStopped_{false};
  std::atomic<int> late_{0};
};

}  // namespace boards_test
