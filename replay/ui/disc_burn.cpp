/*
 * Passes the files that still exist to the disc writer, shows its dialog and releases the writer
 * when that returns.
 */
#include "replay/ui/disc_burn.h"

#include <cstdio>

#include "common/records/disc_writer.h"

namespace replay {

bool BurnFiles(QWidget* parent, const std::vector<std::filesystem::path>& files) {
  CDiscWriterExtern writer;
  if (!writer.IsWindowsXP() || !writer.Init(parent)) return false;
  std::vector<tag_BURN_FILE> list;
  for (const std::filesystem::path& file : files) {
    std::error_code ignored;
    // A path must leave room for its closing zero, so one that fills the array is left out, not
    // cut.
    if (!std::filesystem::exists(file, ignored) || file.native().size() >= sizeof(tag_BURN_FILE::path)) continue;
    tag_BURN_FILE entry{};
    std::snprintf(entry.path, sizeof entry.path, "%s", file.c_str());
    list.push_back(entry);
  }
  if (!list.empty()) writer.SetBurnFileList(list.data(), static_cast<int>(list.size()));
  writer.Show();
  writer.Uninit();
  return true;
}

}  // namespace replay
