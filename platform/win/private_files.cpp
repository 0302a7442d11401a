#include "platform/win/private_files.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <set>

#include "platform/win/paths.h"
#include "platform/win/profile.h"

namespace win {
namespace {

// Lets the viewer group into the system folder (search only) and into the
// drives folder, whose set-group-ID bit hands the group on to every drive,
// recording and log made below it.
void OpenDrivesToGroup(const std::filesystem::path& root, gid_t group) {
  const std::filesystem::path drives = root / "drives";
  ::mkdir(drives.c_str(), 0750);
  if (::chown(root.c_str(), static_cast<uid_t>(-1), group) != 0 ||
      ::chown(drives.c_str(), static_cast<uid_t>(-1), group) != 0) {
    std::fprintf(stderr, "%s: cannot hand the drives to the viewer group\n", drives.c_str());
    return;
  }
  ::chmod(root.c_str(), 0710);
  ::chmod(drives.c_str(), 02750);
}

}  // namespace

void UsePrivateFileMode() {
  ::umask(077);
  const std::filesystem::path root = SystemRootPath();
  const std::filesystem::path settings = root / "drives.ini";
  std::error_code ec;
  if (!std::filesystem::exists(settings, ec)) return;
  const std::string name = GetPrivateProfileString("Drives", "ViewerGroup", "", settings);
  if (name.empty()) return;
  const struct group* group = ::getgrnam(name.c_str());
  if (group == nullptr) {
    std::fprintf(stderr, "%s: ViewerGroup \"%s\" is no group; recordings stay private\n",
                 settings.c_str(), name.c_str());
    return;
  }
  ::umask(027);  // the group may read what is made; nobody but the owner writes
  OpenDrivesToGroup(root, group->gr_gid);
}

std::string DistrustReason(const std::filesystem::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return {};
  if (st.st_uid != ::geteuid() && st.st_uid != 0)
    return "it belongs to another user (uid " + std::to_string(st.st_uid) + ")";
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return std::string("group or others may write it (mode ") + mode + ")";
  }
  return {};
}

bool TrustFile(const std::filesystem::path& file) {
  const std::string reason = DistrustReason(file);
  if (reason.empty()) return true;
  static std::mutex mutex;
  static std::set<std::string> said;
  std::lock_guard lock(mutex);
  if (said.insert(file.string() + '\n' + reason).second)
    std::fprintf(stderr, "%s: refused, %s\n", file.c_str(), reason.c_str());
  return false;
}

}  // namespace win
