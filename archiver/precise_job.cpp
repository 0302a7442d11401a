/*
 * Copies the ticked minutes in turn and changes to a new numbered folder when the engine reports
 * the target full. The index moves on only after a minute is copied, so one that did not fit is
 * repeated whole in the next folder. A failure sets the result to 0, which ends the loop, and the
 * folders found on disk are still returned.
 */
#include "archiver/precise_job.h"

#include <filesystem>

#include "archiver/job_texts.h"
#include "platform/win/paths.h"

namespace archiver {
namespace {

// "<target>\MB<stamp>[_n]" (a native target gets a native path).
std::string ManualFolder(const std::string& target, const std::string& stamp, int counter) {
  const std::string name = "MB" + stamp + (counter > 0 ? "_" + std::to_string(counter) : "");
  if (!target.empty() && target[0] == '/') return (std::filesystem::path(target) / name).string();
  return target + "\\" + name;
}

}  // namespace

PreciseJobResult RunPreciseJob(const PreciseJobInput& input, CBackupEngine& engine,
                               const std::function<std::string()>& stamp,
                               const std::function<void(int kind, const std::string&)>& row) {
  PreciseJobResult out;
  int counter = 0;
  std::string folder = ManualFolder(input.target, stamp(), counter);
  // Works on the current value of folder, so it serves the first folder and each later one; the
  // size limit is set again after every opening.
  const auto open = [&] {
    if (!engine.OpenTarget(folder.c_str())) {
      row(0, "Błąd baza danych zmieniona      ");
      return false;
    }
    if (input.limitKB) engine.SetFolderSize(1, *input.limitKB, 0, nullptr);
    return true;
  };
  const auto keep = [&] {
    std::error_code ec;
    if (std::filesystem::is_directory(win::ToNativePath(folder), ec)) out.folders.push_back(folder);
  };
  if (!open()) {
    out.result = 0;
    return out;
  }
  if (!engine.Open()) {
    engine.CloseTarget();
    row(0, "Błąd baza danych uszkodzona");
    out.result = 0;
    return out;
  }
  row(3, JobText(kTextManualStarted));
  // Set when a minute finds its folder full, cleared when one is copied. Two full reports in a row
  // mean a fresh folder was too small as well; without this the job would open folders for ever.
  bool refilled = false;  // the minute filled a folder already
  for (size_t i = 0; i < input.minutes.size() && out.result != 0;) {
    const TickedMinute& m = input.minutes[i];
    const int copied = engine.CopyMinute(folder.c_str(), m.year, m.month, m.day, m.hour, m.minute,
                                         m.cameras.data());
    if (copied == 0) {
      out.result = 0;
    } else if (copied == kCopyTargetFull && refilled) {
      // A new folder cannot hold the minute either: more would not.
      row(0, "The folder limit holds less than a minute of the recording");
      out.result = 0;
    } else if (copied == kCopyTargetFull) {
      refilled = true;
      engine.CloseTarget();
      keep();
      // The counter keeps the names apart even when stamp() gives the same text twice.
      folder = ManualFolder(input.target, stamp(), ++counter);
      if (!open()) out.result = 0;
      // The same minute again, in the new folder.
    } else {
      refilled = false;
      ++i;
    }
  }
  engine.Close();
  engine.CloseTarget();
  keep();
  return out;
}

}  // namespace archiver
