/*
 * Turns a user-store record into granted rights, and answers two questions about the machine:
 * whether the recorder is installed and whether the process belongs to a named group. Failed
 * lookups come back as false or as empty rights.
 */
#include "replay/user_rights.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace replay {

using dvr::config::kRightCount;
using dvr::config::ParseRights;
using dvr::config::ParseUserRecord;
using dvr::config::UserRecord;

namespace {

// Seven flags and the level digit come before the mask.
constexpr size_t kFlagsAndLevel = 8;

}  // namespace

UserRights ApplyRights(std::string_view record, int channelCount) {
  UserRights granted;
  const std::optional<UserRecord> parsed = ParseUserRecord(record);
  if (!parsed || parsed->rights.size() < kFlagsAndLevel) return granted;
  const dvr::config::UserRights field = ParseRights(parsed->rights);
  // Checked before the name is copied, so a refused record leaves the name empty too.
  if (!field.cameraMask) return granted;
  granted.name = parsed->name;
  for (int i = 0; i < kRightCount; ++i) granted.rights[i] = field.rights[i];
  const int cameras = channelCount < 0 ? 0 : (channelCount > kMaxCameras ? kMaxCameras : channelCount);
  for (int camera = 0; camera < cameras; ++camera) {
    // With mask binary 101 and two channels, camera 0 gets 1 and camera 1 gets 0; camera 2 is
    // never reached and keeps its 0.
    granted.permission[camera] = (*field.cameraMask >> camera) & 1u;
  }
  return granted;
}

PermissionTable AllCameras() {
  PermissionTable all;
  all.fill(1);
  return all;
}

bool IsRecorderPresent(const std::filesystem::path& programFolder) {
  std::error_code error;
  // The error_code overload reports a file system error as false instead of throwing.
  return std::filesystem::is_regular_file(programFolder / "Recorder", error);
}

bool IsWindowsAdministrator(std::string_view group) {
  if (group.empty()) return true;
  const ::group* entry = ::getgrnam(std::string(group).c_str());
  if (entry == nullptr) return false;
  const gid_t wanted = entry->gr_gid;
  // The first call only asks for the count. The extra slot keeps the size above zero, since a size
  // of 0 would make the second call count again without filling the list.
  std::vector<gid_t> groups(::getgroups(0, nullptr) + 1);
  const int count = ::getgroups(static_cast<int>(groups.size()), groups.data());
  // Tested separately because getgroups need not include the effective group.
  if (::getegid() == wanted) return true;
  for (int i = 0; i < count; ++i) {
    if (groups[i] == wanted) return true;
  }
  return false;
}

}  // namespace replay
