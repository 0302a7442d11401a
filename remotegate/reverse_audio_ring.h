#pragma once
// The recorder's audio on its way to the audio-port clients: five slots the
// frame fills (a slot not yet taken is overwritten) and a sender thread that
// takes them in order and hands each packet to the clients.

#include <array>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace rgate {

class CReverseAudioRing {
 public:
  static constexpr size_t kSlots = 5;
  static constexpr size_t kMaxPacketBytes = 5120;
  using Sender = std::function<void(const std::string& packet)>;

  explicit CReverseAudioRing(Sender sender);
  ~CReverseAudioRing();
  CReverseAudioRing(const CReverseAudioRing&) = delete;
  CReverseAudioRing& operator=(const CReverseAudioRing&) = delete;

  // False (nothing kept) for a packet above kMaxPacketBytes or when stopping.
  bool Put(const void* data, size_t length);
  // Both indexes back to the first slot, every slot free.
  void Reset();

 private:
  void Work();

  Sender sender_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::array<std::string, kSlots> slots_;
  std::array<bool, kSlots> full_{};
  size_t write_ = 0;
  size_t read_ = 0;
  bool stop_ = false;
  std::thread worker_;
};

}  // namespace rgate
