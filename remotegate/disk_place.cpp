/*
 * Loads the disk files afresh on each call and turns the newest disk's volume number, counted from
 * 1, and its drive letter into numbers from 0; both outputs stay untouched on false.
 */
#include "remotegate/disk_place.h"

#include <cctype>

#include "platform/recstore/db_disk_reader.h"

namespace rgate {

bool ReadCurrentDiskPlace(uint32_t* volume, uint32_t* driveIndex) {
  recstore::CDBDiskReader reader;
  if (!reader.Load()) return false;
  reader.FindOldestNewest();
  const recstore::CDBDisk* disk = reader.GetDisk(reader.GetNewestDisk());
  if (!disk || disk->GetNewestVolume() == 0) return false;
  const int letter = std::toupper(static_cast<unsigned char>(disk->GetDriveLetter()));
  if (letter < 'A' || letter > 'Z') return false;
  *volume = disk->GetNewestVolume() - 1;
  *driveIndex = static_cast<uint32_t>(letter - 'A');
  return true;
}

}  // namespace rgate
