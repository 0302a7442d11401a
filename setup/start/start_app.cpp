/*
 * Runs the dialog once inside the shell's start-up hook and turns its outcome into the exit code.
 * InitInstance checks the folder, loads the accounts, asks for the login and then shows the
 * dialog; saved_ carries the result to ExitInstance. A stop at an earlier step leaves saved_
 * false, which gives exit code 1.
 */
#include "setup/start/start_app.h"

#include <filesystem>
#include <iostream>

#include "common/config/config_file.h"
#include "common/config/system_section.h"
#include "platform/win/message_box.h"
#include "platform/win/paths.h"
#include "setup/start/start_texts.h"

namespace setup {

// The title to bring forward has to be the one CStartDlg sets on its window, so both use kTitle.
CStartApp::CStartApp(StartMode mode)
    : shell::CShellApp({.name = "START",
                        .singleInstance = true,
                        .bringForwardTitle = std::string(texts::kTitle),
                        .alreadyRunningText = {}}),
      mode_(mode) {}

bool CStartApp::InitInstance() {
  std::error_code ec;
  // The error_code overload does not throw; an error while looking counts as no folder.
  if (!std::filesystem::is_directory(win::WindowsDirectory(), ec)) {
    win::MessageBox(texts::kNoFolder, "START");
    return false;
  }
  const dvr::config::ConfigFile file;
  CStartDlg dialog(mode_, dvr::config::UserStore::ForAllUser(dvr::config::ReadAllUser(file)));
  if (!dialog.LogIn()) {
    std::cerr << "START: the administrator login was not passed; nothing was written\n";
    return false;
  }
  std::cerr << "START: the dialog is up (" << file.path().string() << ")\n";
  saved_ = dialog.exec() == QDialog::Accepted;
  std::cerr << (saved_ ? "START: saved\n" : "START: left without saving\n");
  // False even after a save: exec() has already run its own event loop, and no main loop is needed
  // afterwards.
  return false;
}

}  // namespace setup
