#pragma once
// The intake of the records that other programs send to the network server.
// The window thread only queues a copy and answers at once, so a sender
// waiting on its synchronous send is never held up by a slow client; one
// worker thread handles the records in their order.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace rgate {

class CCopyDataIntake {
 public:
  using Handler = std::function<void(uint32_t kind, const std::vector<std::byte>& data)>;
  static constexpr size_t kCapacity = 256;

  explicit CCopyDataIntake(Handler handler);
  ~CCopyDataIntake();
  CCopyDataIntake(const CCopyDataIntake&) = delete;
  CCopyDataIntake& operator=(const CCopyDataIntake&) = delete;

  // False (the record is dropped) when kCapacity records wait already.
  bool Queue(uint32_t kind, std::vector<std::byte> data);
  // Waits until every queued record has been handled (tests, shut-down).
  void Flush();

 private:
  void Work();

  struct Record {
    uint32_t kind;
    std::vector<std::byte> data;
  };
  Handler handler_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Record> records_;
  bool busy_ = false;
  bool stop_ = false;
  std::thread worker_;
};

}  // namespace rgate
