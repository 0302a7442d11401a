/*
 * Starts and ends the backup program around its one dialog. Start-up builds the dialog, gives up
 * if its skin or its window registration failed, and then lets it show itself and start its
 * scheduler. A termination signal goes through the dialog's RequestExit, so a running job can
 * refuse it.
 */
#include "archiver/app/archiver_app.h"

#include <QApplication>
#include <cstdio>

#include "archiver/backup_state_file.h"
#include "common/records/backup_state.h"
#include "common/records/program_records.h"
#include "common/shell/headless.h"
#include "platform/win/paths.h"

namespace archiver {

CArchiverApp::CArchiverApp(ArchiverOptions options)
    : CShellApp({.name = "Archiver", .singleInstance = true,
                 .bringForwardTitle = dvr::records::kArchiverWindowTitle, .alreadyRunningText = {}}),
      options_(std::move(options)) {}

bool CArchiverApp::InitInstance() {
  dialog_ = std::make_unique<CArchiverDlg>(options_);
  if (!dialog_->skinLoaded()) return false;
  if (!dialog_->IsRegistered()) {
    std::fprintf(stderr, "Archiver: the window \"%s\" is held by another program\n",
                 dvr::records::kArchiverWindowTitle);
    return false;
  }
  // Hiding the window to the notification area must not end the program.
  QApplication::setQuitOnLastWindowClosed(false);
  dialog_->StartUp();
  std::fprintf(stderr, "Archiver: up%s%s, system folder %s\n",
               shell::IsHeadless() ? ", running headless" : "", options_.hidden ? ", hidden" : "",
               win::SystemRoot().c_str());
  return true;
}

int CArchiverApp::ExitInstance() {
  // The dialog goes first, since its destructor joins the worker; the ended state is written after
  // that.
  dialog_.reset();
  WriteBackupState(dvr::records::kBackupEnded);
  std::fprintf(stderr, "Archiver: stopped\n");
  return 0;
}

void CArchiverApp::OnTerminate() {
  // A signal ends the program only between jobs, like the window's exit.
  if (dialog_ && dialog_->RequestExit()) return;
  std::fprintf(stderr, "Archiver: a backup is running; the end waits for it\n");
}

}  // namespace archiver
