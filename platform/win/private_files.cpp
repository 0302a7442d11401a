#include "platform/win/private_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <set>

namespace win {

void UsePrivateFileMode() { ::umask(077); }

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
