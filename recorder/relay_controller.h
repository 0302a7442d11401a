#pragma once
// CRelayController: the relay pulses (CRelayPulse) behind the hourly
// permission table. With USE_SCHRELAY set, SCHRELAY_1..SCHRELAY_32 of the
// system section give 24 values a relay (hour 0 first): a relay may switch
// on at an hour whose value is not 0; missing values allow it. Without
// USE_SCHRELAY every relay may switch at any hour. Only the user-interface
// thread uses it.

#include <array>
#include <cstdint>
#include <functional>

#include "common/config/config_file.h"
#include "recorder/relay_pulse.h"

namespace recorder {

class CRelayController {
 public:
  static constexpr int kScheduledRelays = 32;
  static constexpr int kHours = 24;
  // The current local hour, 0..23.
  using HourClock = std::function<int()>;

  CRelayController(int boardRelays, CRelayPulse::Writer writer, HourClock hour = LocalHour);

  // Reads the permission table again from the settings file.
  void LoadSchedule(const dvr::config::ConfigFile& file);
  // False for a relay outside 0..31 or an hour outside 0..23.
  bool Allows(int relay, int hour) const;

  // 1 when the pulse was taken; 0 when the current hour forbids the relay
  // (nothing changes).
  int Pulse(int relay, int onTimeMs);
  void SetObserver(CRelayPulse::Observer observer) { pulse_.SetObserver(std::move(observer)); }
  void Tick(uint32_t now) { pulse_.Tick(now); }
  void Reset() { pulse_.Reset(); }
  bool IsOn(int relay) const { return pulse_.IsOn(relay); }
  void GetStates(uint8_t out[CRelayPulse::kRelays]) const { pulse_.GetStates(out); }

  static int LocalHour();

 private:
  CRelayPulse pulse_;
  HourClock hour_;
  bool useSchedule_ = false;
  std::array<std::array<int32_t, kHours>, kScheduledRelays> allowed_{};
};

}  // namespace recorder
