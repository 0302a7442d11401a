/*
 * Overlays the default options with the volume size and slot count from database.ini, each
 * range-checked on its own so that one bad value does not discard the other.
 */
#include "platform/recstore/store_settings.h"

#include "platform/win/paths.h"
#include "platform/win/profile.h"

namespace recstore {
namespace {

constexpr int kMinVolumeKiB = 256;
// 4194303 << 10 is 4294966272, which still fits uint32_t; one KiB more would wrap to 0.
constexpr int kMaxVolumeKiB = (1 << 22) - 1;  // below 4 GiB
constexpr int kMaxSlots = 99999;

}  // namespace

std::filesystem::path StoreSettingsFile() { return win::SystemRoot() / "database.ini"; }

StoreOptions ReadStoreSettings() {
  const auto file = StoreSettingsFile();
  StoreOptions options;
  const int kib = win::GetPrivateProfileInt("Volumes", "SizeKB", 0, file);
  if (kib >= kMinVolumeKiB && kib <= kMaxVolumeKiB)
    options.volumeBytes = static_cast<uint32_t>(kib) << 10;
  const int slots = win::GetPrivateProfileInt("Volumes", "Slots", 0, file);
  // Volume 0 takes a slot and recording starts at volume 1, hence at least 2.
  if (slots >= 2 && slots <= kMaxSlots) options.slotsPerDisk = static_cast<uint32_t>(slots);
  return options;
}

}  // namespace recstore
