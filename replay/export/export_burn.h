#pragma once
// Burning the files of a finished export. CDBURN_XP_USE of [SYSTEM] in
// halvane.dat (default 1) chooses: non-zero hands the list to the disc
// writer's burn dialog (libDiscWriter.so, bound by name at the call, so that
// the playback program runs where it is missing); 0 starts the program of
// CDBURN, its command text split into program and arguments without a shell.
// On the caller's UI thread, with its QApplication, after the run has ended
// (the dialog runs modally).

#include <filesystem>
#include <vector>

class QWidget;

namespace replay::exporting {

enum class BurnStart {
  kDialogShown,      // the burn dialog ran and was closed
  kNothingToBurn,    // no files, or the disc writer has no burner
  kNoDiscWriter,     // libDiscWriter.so missing or not what it should be
  kProgramStarted,   // CDBURN's program is running
  kNoProgram,        // CDBURN empty
  kProgramFailed,    // CDBURN's program could not be started: skin text 68
};

BurnStart BurnExportedFiles(const std::vector<std::filesystem::path>& files,
                            const std::filesystem::path& settings, QWidget* parent);

}  // namespace replay::exporting
