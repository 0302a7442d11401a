// The remote login check of the network server against the shared user store.

#include <ctime>

#include "common/config/config_file.h"
#include "common/config/system_section.h"
#include "common/config/user_store.h"
#include "remotegate/net_settings.h"

namespace rgate {
namespace {

constexpr size_t kRemoteRight = 3;  // rights position 4
constexpr size_t kLevelDigit = 7;   // rights position 8

// The camera flags of a rights field: an administrator (level digit 0), or a
// field without a mask, sees every camera; else bit b of the hexadecimal mask
// after the level gives camera b.
void SetCameraFlags(const std::string& rights, uint8_t (&flags)[kMaxCameras]) {
  const bool masked = rights.size() > kLevelDigit + 1 && rights[kLevelDigit] != '0';
  uint32_t mask = 0xFFFFFFFFu;
  if (masked) {
    mask = 0;
    for (size_t i = kLevelDigit + 1; i < rights.size(); ++i) {
      const char c = rights[i];
      int digit = c >= '0' && c <= '9' ? c - '0'
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                         : -1;
      if (digit < 0) break;
      mask = (mask << 4) | static_cast<uint32_t>(digit);
    }
  }
  for (int b = 0; b < kMaxCameras; ++b) flags[b] = (mask >> b) & 1u;
}

// The event window of a record's fifth field: a login is allowed while the
// minutes since the last event notice (whole hours dropped) stay below it.
bool InsideEventWindow(int minutes, std::time_t lastEvent) {
  if (minutes <= 0) return true;
  if (lastEvent == 0) return false;
  const std::time_t elapsed = std::time(nullptr) - lastEvent;
  const long minute = elapsed > 0 ? static_cast<long>(elapsed / 60 % 60) : 0;
  return minute < minutes;
}

}  // namespace

bool CNetSettings::CheckUserLogin(std::string_view name, std::string_view password,
                                  LoginGrant& grant) const {
  grant = LoginGrant{};
  const dvr::config::ConfigFile file(configFile_);
  const auto store = dvr::config::UserStore::ForAllUser(dvr::config::ReadAllUser(file));
  const int total = store.TotalUser();
  for (int i = 0; i < total; ++i) {
    const auto text = store.Record(i);
    if (!text) continue;
    const auto record = dvr::config::ParseUserRecord(*text);
    if (!record || record->name != name) continue;
    if (dvr::config::RevealPassword(record->storedPassword) != password) continue;
    // The first record whose name and password match decides.
    const std::string& rights = record->rights;
    if (rights.size() <= kRemoteRight || rights[kRemoteRight] != '1') return false;
    if (!InsideEventWindow(record->extra2, lastEventTime_)) return false;
    grant.rights = rights;
    SetCameraFlags(rights, grant.cameraFlags);
    grant.timeLimitMs = record->extra1 > 0 ? static_cast<uint32_t>(record->extra1) * 60000u : 0;
    return true;
  }
  return false;
}

}  // namespace rgate
