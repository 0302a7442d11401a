#pragma once
// CStartApp: the configurator START. It runs its dialog once; the exit code
// says whether the settings were saved.

#include "common/shell/shell_app.h"
#include "setup/start/start_dlg.h"

namespace setup {

// 0 saved, 1 left without saving (Cancel, a refused login, no Windows directory).
inline constexpr int kExitNotSaved = 1;

class CStartApp : public shell::CShellApp {
 public:
  explicit CStartApp(StartMode mode);

 protected:
  bool InitInstance() override;
  int ExitInstance() override { return saved_ ? 0 : kExitNotSaved; }

 private:
  StartMode mode_;
  bool saved_ = false;
};

}  // namespace setup
