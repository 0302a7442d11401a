/*
 * Hands exported files to the disc writer's dialog or starts an outside burning program, as the
 * settings choose. The dialog path returns after the dialog closes, the program path as soon as
 * the program runs. The file list goes only to the dialog.
 */
#include "replay/export/export_burn.h"

#include <cstring>
#include <thread>

#include "platform/win/process.h"
#include "platform/win/profile.h"
#include "common/discbinding/disc_writer_library.h"

namespace replay::exporting {

namespace fs = std::filesystem;

namespace {

BurnStart ShowBurnDialog(const std::vector<fs::path>& files, QWidget* parent) {
  dvr::DiscWriterLibrary writer;
  if (!writer.loaded()) return BurnStart::kNoDiscWriter;
  if (writer.IsWindowsXP() == 0 || files.empty()) return BurnStart::kNothingToBurn;
  std::vector<tag_BURN_FILE> list;
  for (const fs::path& file : files) {
    const std::string path = file.string();
    // A path as long as the field leaves no room for its closing zero; it is left out and the
    // others go on.
    if (path.size() >= sizeof(tag_BURN_FILE::path)) continue;  // no cut path goes on the disc
    tag_BURN_FILE record{};
    std::memcpy(record.path, path.c_str(), path.size() + 1);
    list.push_back(record);
  }
  if (list.empty()) return BurnStart::kNothingToBurn;
  if (writer.Init(parent) == 0) return BurnStart::kNoDiscWriter;
  // `list` lives until this function returns, so the records outlast Show and Uninit.
  writer.SetBurnFileList(list.data(), static_cast<int>(list.size()));
  writer.Show();
  writer.Uninit();
  return BurnStart::kDialogShown;
}

}  // namespace

BurnStart BurnExportedFiles(const std::vector<fs::path>& files, const fs::path& settings,
                            QWidget* parent) {
  if (win::GetPrivateProfileInt("SYSTEM", "CDBURN_XP_USE", 1, settings) != 0)
    return ShowBurnDialog(files, parent);
  const std::string program = win::GetPrivateProfileString("SYSTEM", "CDBURN", "", settings);
  if (program.empty()) return BurnStart::kNoProgram;
  const auto pid = win::StartProcess(std::string_view(program));
  if (!pid) return BurnStart::kProgramFailed;
  // The burner runs on by itself; a thread of ours reaps it when it ends.
  std::thread([child = *pid] { win::WaitForProcess(child); }).detach();
  return BurnStart::kProgramStarted;
}

}  // namespace replay::exporting
