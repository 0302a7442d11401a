/*
 * Runs the wizard dialog modally from InitInstance and keeps its result in saved_, which
 * ExitInstance turns into exit code 0 for saved and 1 for left.
 */
#include "setup/mixer/mixer_wizard_app.h"

#include <iostream>

#include "platform/audio/mixer.h"
#include "setup/mixer/mixer_wizard_dlg.h"

namespace setup::mixer {

CMixerWizardApp::CMixerWizardApp()
    : shell::CShellApp({.name = "MixerWizard",
                        .singleInstance = true,
                        .bringForwardTitle = "Ustawienia Miksera Audio",
                        .alreadyRunningText = {}}) {}

bool CMixerWizardApp::InitInstance() {
  CMixerWizardDlg dialog;
  // Without a mixer the wizard still opens; the lack is only logged here.
  if (audio::MixerCount() == 0)
    std::cerr << "MixerWizard: no sound card mixer was found: there is nothing to set up\n";
  std::cerr << "MixerWizard: the wizard is up\n";
  saved_ = dialog.exec() == QDialog::Accepted;
  std::cerr << (saved_ ? "MixerWizard: saved AudioCtrl.ini\n" : "MixerWizard: left without saving\n");
  return false;
}

}  // namespace setup::mixer
