/*
 * Keeps the wanted state of each relay apart from the state last written, so that a tick can find
 * the differences and write them in one call.
 */
#include "recorder/relay_pulse.h"

#include <algorithm>

#include "platform/win/systime.h"

namespace recorder {

CRelayPulse::CRelayPulse(int boardRelays, Writer writer)
    : boardRelays_(std::clamp(boardRelays, 0, kRelays)), writer_(std::move(writer)) {}

void CRelayPulse::Pulse(int relay, int onTimeMs) {
  if (relay < 0 || relay >= kRelays) return;
  // Time starts at the next tick, and a new pulse replaces one still running.
  entries_[relay] = {onTimeMs != 0, onTimeMs, 0};
}

void CRelayPulse::Tick(uint32_t now) {
  bool changed = false;
  for (int r = 0; r < boardRelays_; ++r) {
    Entry& e = entries_[r];
    if (e.on) {
      if (e.since == 0) {
        // 0 means not started, so a tick count of 0 is stored as 1.
        e.since = now ? now : 1;
      } else if (e.onTime >= 0 && win::TickDiff(now, e.since) > static_cast<uint32_t>(e.onTime)) {
        // With onTime 500 and a first tick at 1000, the tick at 1500 keeps the relay on and 1600
        // ends it.
        e = {};
      }
    }
    const int state = e.on ? 1 : 0;
    if (state == written_[r]) continue;
    written_[r] = state;
    changed = true;
    if (observer_) observer_(r, state);
  }
  if (changed && writer_) writer_(written_.data(), boardRelays_);
}

void CRelayPulse::GetStates(uint8_t out[kRelays]) const {
  for (int r = 0; r < kRelays; ++r) out[r] = r < boardRelays_ && entries_[r].on ? 1 : 0;
}

void CRelayPulse::Reset() {
  entries_.fill({});
  written_.fill(0);
  if (writer_ && boardRelays_ > 0) writer_(written_.data(), boardRelays_);
}

}  // namespace recorder
