#pragma once
// CArchiverApp: the backup program. One copy runs; a second start brings
// the first one's window "Vardo Backup" forward and ends.

#include <atomic>

#include "archiver/app/archiver_dlg.h"
#include "common/shell/shell_app.h"

namespace archiver {

class CArchiverApp : public shell::CShellApp {
 public:
  explicit CArchiverApp(ArchiverOptions options);

 protected:
  bool InitInstance() override;
  int ExitInstance() override;
  void OnTerminate() override;

 private:
  ArchiverOptions options_;
  std::unique_ptr<CArchiverDlg> dialog_;
};

}  // namespace archiver
