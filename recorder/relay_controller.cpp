/*
 * Decides by relay and local hour whether a pulse may go to the pulse timer, so a refused pulse
 * never reaches it.
 */
#include "recorder/relay_controller.h"

#include <ctime>

namespace recorder {

namespace config = dvr::config;

CRelayController::CRelayController(int boardRelays, CRelayPulse::Writer writer, HourClock hour)
    : pulse_(boardRelays, std::move(writer)), hour_(std::move(hour)) {
  for (auto& hours : allowed_) hours.fill(1);
}

int CRelayController::LocalHour() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_hour;
}

void CRelayController::LoadSchedule(const config::ConfigFile& file) {
  // Filling with 1 first keeps hours of an earlier table from surviving a reload, and leaves every
  // hour allowed when the early return below is taken.
  for (auto& hours : allowed_) hours.fill(1);
  useSchedule_ = file.Int("SYSTEM", "USE_SCHRELAY", 0) != 0;
  if (!useSchedule_) return;
  for (int relay = 0; relay < kScheduledRelays; ++relay)
    file.List("SYSTEM", config::Indexed("SCHRELAY_", relay + 1), {}, allowed_[relay]);
}

bool CRelayController::Allows(int relay, int hour) const {
  if (relay < 0 || relay >= kScheduledRelays || hour < 0 || hour >= kHours) return false;
  return !useSchedule_ || allowed_[relay][hour] != 0;
}

int CRelayController::Pulse(int relay, int onTimeMs) {
  // An empty clock function falls back to the system's local time.
  if (!Allows(relay, hour_ ? hour_() : LocalHour())) return 0;
  pulse_.Pulse(relay, onTimeMs);
  return 1;
}

}  // namespace recorder
