/*
 * Divides the selected volume files into groups and has the volume manager copy each group into a
 * folder of its own. The groups follow the size limit when the selection reaches it, else the
 * drives. The loop ends when no group is left, a copy fails or the manager's stop is set, and the
 * folders made so far are still returned.
 */
#include "archiver/fast_job.h"

#include <filesystem>

#include "archiver/volume_groups.h"
#include "platform/win/paths.h"

namespace archiver {
namespace {

// A folder of the target: Windows-style under a Windows-style target, else
// a native path.
std::string InTarget(const std::string& target, const std::string& name) {
  if (!target.empty() && target[0] == '/') return (std::filesystem::path(target) / name).string();
  return target + "\\" + name;
}

}  // namespace

FastJobResult RunFastJob(const FastJobInput& input, CBackupVolumeManager& manager,
                         const std::function<std::string()>& stamp) {
  FastJobResult out;
  if (input.limitMB && *input.limitMB < kSmallestFolderLimitMB) {
    out.limitTooSmall = true;
    return out;
  }
  if (input.volumes.empty()) return out;
  const uint64_t total = SizeCountMB(input.volumes.size(), input.dayCount);
  // A limit larger than the counted size changes nothing: 500 MB under a limit of 700 is grouped
  // by drive.
  const bool bySize = input.limitMB && total >= *input.limitMB;
  int next = 0;
  for (int counter = 0;; ++counter) {
    std::vector<std::string> group;
    const int last = bySize ? TakeSizeGroup(input.volumes, next, *input.limitMB, group, false)
                            : TakeDriveRun(input.volumes, next, group);
    if (last < 0) break;
    const std::string folder =
        InTarget(input.target, "MB" + stamp() + (bySize ? "_" + std::to_string(counter) : ""));
    if (bySize && manager.stop == 1) break;
    out.result = manager.CopyVolumes(group, folder, 0, nullptr);
    std::error_code ec;
    // A copy that failed may still have made its folder, so the disk decides what is listed, not
    // the result.
    if (std::filesystem::is_directory(win::ToNativePath(folder), ec)) {
      out.madeFolders.push_back(folder);
      if (!bySize) out.burnFolders.push_back(folder);
    }
    if (out.result < 1 || manager.stop == 1) break;
    next = last + 1;
  }
  out.lastCopied = manager.lastCopied;
  return out;
}

}  // namespace archiver
