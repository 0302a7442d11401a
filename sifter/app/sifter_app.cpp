/*
 * Starts the search program and runs its dialog to the end. InitInstance parses the command line,
 * sets the skin texts, collects the settings and then blocks in the modal dialog; ExitInstance
 * hands back the exit code.
 */
#include "sifter/app/sifter_app.h"

#include <QTimer>
#include <cstdio>
#include <filesystem>

#include "common/records/program_records.h"
#include "platform/win/winmsg.h"
#include "sifter/app/skin_strings.h"

namespace sifter::app {

std::string ProgramNameOf(const char* argv0) {
  return argv0 ? std::filesystem::path(argv0).stem().string() : std::string("Sifter");
}

void NotifyRecorderOfSecondStart() { win::PostMessage("DVR", dvr::records::WM_SEARCH_NOTICE, 0, 0); }

CSifterApp::CSifterApp(std::string name, std::vector<std::string> args, std::string grabFile)
    : CShellApp({.name = std::move(name), .singleInstance = true, .bringForwardTitle = kSifterCaption,
                 .alreadyRunningText = {}}),
      args_(std::move(args)),
      grabFile_(std::move(grabFile)) {}

bool CSifterApp::InitInstance() {
  const std::optional<SifterOptions> command = ParseSifterCommandLine(args_);
  if (!command) {
    exitCode_ = kExitNoMask;
    return false;
  }
  // Must come before the dialog, whose constructor already reads the texts for its labels.
  SetSkinStrings(CSkinStrings());
  SifterDlgSettings settings;
  settings.command = *command;
  settings.features = ConfiguredFeatures();
  settings.channels = ConfiguredChannels();
  CSifterDlg dialog(std::move(settings));
  std::fprintf(stderr, "%s: up, %s\n", traits().name.c_str(), dialog.StartSummary().c_str());
  if (!grabFile_.empty()) {
    // Fires inside exec's event loop; with the dialog as context the call is dropped if the dialog
    // is gone.
    QTimer::singleShot(200, &dialog, [&dialog, this] {
      dialog.grab().save(QString::fromStdString(grabFile_));
      dialog.reject();
    });
  }
  dialog.exec();
  // The dialog has already run and closed, so there is nothing left to keep running.
  return false;
}

}  // namespace sifter::app
