#pragma once
// The rights of the user the playback program runs for: the seven right
// flags and the camera permission table, read from a user-store record.
//
// A record that cannot be read whole (fewer than two commas, a rights field
// without its level and a camera mask) grants nothing, and so does a user
// name the store does not know: the table is always built anew, never left
// over from an earlier user.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/config/user_account.h"

namespace replay {

inline constexpr int kMaxCameras = 32;
using PermissionTable = std::array<uint8_t, kMaxCameras>;  // 1: the camera may be shown

struct UserRights {
  std::string name;
  bool rights[dvr::config::kRightCount] = {};  // setup, search, desktop, remote, export, exit, control
  PermissionTable permission{};

  bool Has(dvr::config::RightPosition right) const { return rights[right]; }
};

// The rights of a record for a system of `channelCount` cameras (1..32):
// camera i is permitted when bit i of the mask is set and i < channelCount.
UserRights ApplyRights(std::string_view record, int channelCount);

// Every camera permitted (a PC without the recorder).
PermissionTable AllCameras();

// Whether the recorder is installed beside this program: its program file in
// the program folder.
bool IsRecorderPresent(const std::filesystem::path& programFolder);

// Whether the user running the program counts as an administrator: a member
// of the Unix group `group`; any user when no group is named.
bool IsWindowsAdministrator(std::string_view group);

}  // namespace replay
