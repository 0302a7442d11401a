#pragma once
// CRelayPulse: the timed on/off state of the 16 relay outputs. A pulse
// switches a relay on for a time (negative: until a pulse of 0); every
// 100 ms tick of the core's timer ends the pulses whose time is up and
// writes the outputs when any of the board's relays changed, telling the
// observer of each change. Only the user-interface thread uses it.

#include <array>
#include <cstdint>
#include <functional>

namespace recorder {

class CRelayPulse {
 public:
  static constexpr int kRelays = 16;
  using Writer = std::function<void(const int* states, int count)>;
  // A board relay's new state, before the outputs are written.
  using Observer = std::function<void(int relay, int state)>;

  // `boardRelays`: the relays the board has (RelayCount); others keep their
  // state but are never written.
  CRelayPulse(int boardRelays, Writer writer);

  void SetObserver(Observer observer) { observer_ = std::move(observer); }
  void Pulse(int relay, int onTimeMs);
  void Tick(uint32_t now);
  // Every relay off, written at once.
  void Reset();
  bool IsOn(int relay) const { return relay >= 0 && relay < kRelays && entries_[relay].on; }
  // Per relay 1 while on; the board's relays only, the rest 0.
  void GetStates(uint8_t out[kRelays]) const;

 private:
  struct Entry {
    bool on = false;
    int onTime = 0;
    uint32_t since = 0;  // 0 until a tick saw the relay on
  };
  int boardRelays_;
  Writer writer_;
  Observer observer_;
  std::array<Entry, kRelays> entries_{};
  std::array<int, kRelays> written_{};
};

}  // namespace recorder
