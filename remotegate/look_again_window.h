#pragma once
// How long a session looks for its client's next request after answering
// before its thread sleeps. The window follows what the client does: it
// grows (doubling, up to kMaxUs) while requests come after the window ran
// out but soon enough that a longer look would have caught them, and
// halves, down to nothing, while they come later or not at all, so that a
// client that asks rarely costs no looking.

namespace rgate {

class CLookAgainWindow {
 public:
  static constexpr long kStartUs = 50;
  static constexpr long kMaxUs = 1000;

  // The window for the read after the next answer, in microseconds.
  int Us() const { return static_cast<int>(us_); }
  // After a read that followed an answer: how long it waited for its first
  // bytes, or -1 when none came.
  void Observe(long waitedUs);

 private:
  long us_ = kStartUs;
};

}  // namespace rgate
