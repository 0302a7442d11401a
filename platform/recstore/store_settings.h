#pragma once
// The installer's settings of the recorded-video database, read from
// <system folder>/database.ini:
//   [Volumes]
//   SizeKB=65536 size of one volume file, in KiB (256 .. 4194303)
//   Slots=0      volume slots of a new disk, volume 0 included (2 .. 99999);
//                0: as many as the drive's free space holds
// A disk keeps the slot count it was made with; the volume size applies to
// volumes begun from then on.

#include <filesystem>

#include "platform/recstore/store_options.h"

namespace recstore {

std::filesystem::path StoreSettingsFile();
// The default options with the file's volume size and slot count; missing or
// unusable values keep the defaults.
StoreOptions ReadStoreSettings();

}  // namespace recstore
