#include "recorder/relay_pulse.h"

#include <algorithm>

#include "platform/win/systime.h"

namespace recorder {

CRelayPulse::CRelayPulse(int boardRelays, Writer writer)
    : boardRelays_(std::clamp(boardRelays, 0, kRelays)), writer_(std::move(writer)) {}

void CRelayPulse::Pulse(int relay, int onTimeMs) {
  if (relay < 0 || relay >= kRelays) return;
  entries_[relay] = {onTimeMs != 0, onTimeMs, 0};
}

void CRelayPulse::Tick(uint32_t now) {
  std::array<int, kRelays> states{};
  for (int r = 0; r < kRelays; ++r) {
    Entry& e = entries_[r];
    if (e.on) {
      if (e.since == 0) {
        e.since = now ? now : 1;
      } else if (e.onTime >= 0 && win::TickDiff(now, e.since) > static_cast<uint32_t>(e.onTime)) {
        e = {};
      }
    }
    states[r] = e.on ? 1 : 0;
  }
  if (states == written_) return;
  written_ = states;
  if (writer_ && boardRelays_ > 0) writer_(written_.data(), boardRelays_);
}

void CRelayPulse::Reset() {
  entries_.fill({});
  written_.fill(0);
  if (writer_ && boardRelays_ > 0) writer_(written_.data(), boardRelays_);
}

}  // namespace recorder
