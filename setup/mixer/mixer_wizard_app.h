#pragma once
// CMixerWizardApp: the mixer wizard's program; runs the wizard once.

#include "common/shell/shell_app.h"

namespace setup::mixer {

class CMixerWizardApp : public shell::CShellApp {
 public:
  CMixerWizardApp();

 protected:
  bool InitInstance() override;
  int ExitInstance() override { return saved_ ? 0 : 1; }

 private:
  bool saved_ = false;
};

}  // namespace setup::mixer
