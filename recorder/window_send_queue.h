#pragma once
// CWindowSendQueue: records for other programs' windows, sent by a thread
// of its own (WM_COPYDATA with a bounded wait), each only when its
// program's window exists: a program that hangs delays only this queue,
// never the thread that queued. At most `limit` records wait; when full,
// the oldest goes. Nothing here starts a program.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace recorder {

class CWindowSendQueue {
 public:
  static constexpr int kSendTimeoutMs = 2000;

  explicit CWindowSendQueue(size_t limit);
  ~CWindowSendQueue();
  CWindowSendQueue(const CWindowSendQueue&) = delete;
  CWindowSendQueue& operator=(const CWindowSendQueue&) = delete;

  // Any thread.
  void Queue(std::string title, uint32_t dwData, std::span<const std::byte> record);
  // Records dropped because the queue was full; records waiting now.
  uint64_t dropped() const;
  size_t waiting() const;
  // Waits until the queue is empty (tests).
  void Flush();

 private:
  struct Pending {
    std::string title;
    uint32_t dwData = 0;
    std::vector<std::byte> record;
  };
  void Run(std::stop_token stop);

  const size_t limit_;
  mutable std::mutex lock_;
  std::condition_variable_any wake_;
  std::condition_variable_any idle_;
  std::deque<Pending> queue_;
  bool sending_ = false;
  uint64_t dropped_ = 0;
  std::jthread thread_;
};

}  // namespace recorder
