#pragma once
// CRelayPulse: the timed on/off state of the 16 relay outputs. A pulse
// switches a relay on for a time (negative: until a pulse of 0); every
// 100 ms tick of the core's timer ends the pulses whose time is up and
// writes the outputs when any of them changed. Only the user-interface
// thread uses it.

#include <array>
#include <cstdint>
#include <functional>

namespace recorder {

class CRelayPulse {
 public:
  static constexpr int kRelays = 16;
  using Writer = std::function<void(const int* states, int count)>;

  // `boardRelays`: the relays the board has (RelayCount); others keep their
  // state but are never written.
  CRelayPulse(int boardRelays, Writer writer);

  void Pulse(int relay, int onTimeMs);
  void Tick(uint32_t now);
  // Every relay off, written at once.
  void Reset();
  bool IsOn(int relay) const { return relay >= 0 && relay < kRelays && entries_[relay].on; }

 private:
  struct Entry {
    bool on = false;
    int onTime = 0;
    uint32_t since = 0;  // 0 until a tick saw the relay on
  };
  int boardRelays_;
  Writer writer_;
  std::array<Entry, kRelays> entries_{};
  std::array<int, kRelays> written_{};
};

}  // namespace recorder
